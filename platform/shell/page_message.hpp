#pragma once

// The one message the page sends to native code: the JSON text {"id":<n>,"cmd":"...","args":{...}}
// that the bridge script posts for every call. The text comes from a page and is read as
// untrusted input: it is size-checked before it is parsed, and every member is checked.

#include "platform/core/result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::shell {

// A call's arguments are a few settings or a port name; a text this long is not one of ours.
inline constexpr std::size_t kMaxPageMessageBytes = 1024 * 1024;
inline constexpr std::size_t kMaxCommandNameBytes = 256;

struct PageMessage {
    // The bridge numbers its calls with a u32 counter.
    std::uint32_t id = 0;
    std::string cmd;
    // Always an object; a message without "args" has an empty one.
    nlohmann::json args = nlohmann::json::object();
};

struct PageMessageError {
    std::string text;
    // The call's id when the message carried a usable one, so the call can be rejected.
    std::optional<std::uint32_t> id;
};

platform::Result<PageMessage, PageMessageError> parse_page_message(std::string_view text);

}  // namespace platform::shell
