#pragma once

// The one message the page sends to native code: the JSON text {"id":<n>,"cmd":"...","args":{...}}
// that the bridge script posts for every call. The text comes from a page and is read as
// untrusted input: it is size-checked before it is parsed, its nesting is bounded while it is
// parsed, and every member is checked. A refusal carries the call's id whenever the id can be
// read, so that the page's call is answered: from the parsed message, or, for a text too large or
// not valid JSON, from the leading member {"id":<n>, that the bridge always writes first.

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
// Arguments of our commands are a few levels deep; a deeper message is refused before anything
// walks it, so that no walk over page data can exhaust a stack.
inline constexpr int kMaxPageMessageDepth = 16;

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
