#pragma once

// The stored number of axes shown: decimal text "1" to "8" in app_config.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/result.hpp"

namespace scalvue::persistence {

// Reads an unsigned 8-bit decimal number: an optional '+', then one or more ASCII digits and
// nothing else (no blanks). Digits are taken left to right, so "256x" is too large while "25x"
// has an invalid digit. The errors are "cannot parse integer from empty string",
// "invalid digit found in string" and "number too large to fit in target type".
platform::Result<std::uint8_t, std::string> parse_u8(std::string_view text);

// 0 becomes 1, more than 8 becomes 8.
std::uint8_t clamp_number_axes_shown(std::uint8_t value);

}  // namespace scalvue::persistence
