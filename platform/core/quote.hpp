#pragma once

#include <string>
#include <string_view>

namespace platform {

// The quoted debug form of a text: wrapped in double quotes, with \" \\ \n \r \t \0 escaped and
// every other control character written as \u{hex} (lower case, no padding). Bytes that are not
// valid UTF-8 are written as \x{hex} so nothing is lost or passed through raw.
std::string quote(std::string_view text);

}  // namespace platform
