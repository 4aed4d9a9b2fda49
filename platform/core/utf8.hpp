#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Length of the valid UTF-8 sequence that starts at text[at], storing its code point; 0 when
// the bytes there are not valid UTF-8 (overlong forms, surrogates and values above U+10FFFF
// included).
std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& code_point);

bool is_valid_utf8(std::string_view text);

}  // namespace platform
