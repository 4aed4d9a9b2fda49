#pragma once

// The one writer of JSON text for everything the shell sends to the page (events, replies,
// channel messages). nlohmann's dump() does not give our number form: a float is the shortest
// round-trip text with ".0" kept on integral values and plain notation down to 1e-5, and a
// non-finite float is null.

#include <nlohmann/json.hpp>

#include <string>

namespace platform::shell {

// Compact JSON, members in stored order. Bytes of a text that are not valid UTF-8 are replaced
// by U+FFFD, so the writer never fails and never produces text the page cannot parse.
std::string to_json_text(const nlohmann::ordered_json& value);

}  // namespace platform::shell
