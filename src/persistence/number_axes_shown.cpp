/*
 * Turns the stored app_config text into a count of axes shown: parse_u8 reads the text strictly,
 * and clamp_number_axes_shown bounds the result, so the count stays within 1..8 on load and on
 * save.
 */
#include "persistence/number_axes_shown.hpp"

#include <algorithm>

namespace scalvue::persistence {

platform::Result<std::uint8_t, std::string> parse_u8(std::string_view text) {
    if (text.empty()) {
        return platform::err(std::string("cannot parse integer from empty string"));
    }
    std::string_view digits = text;
    if (digits.front() == '+') {
        digits.remove_prefix(1);
    }
    const std::string kInvalidDigit = "invalid digit found in string";
    if (digits.empty()) {
        return platform::err(kInvalidDigit);
    }
    unsigned value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return platform::err(kInvalidDigit);
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
        // The check runs after every digit, so the loop stops on the first digit that overflows:
        // "300" fails at its third digit, while "0007" still gives 7.
        if (value > 255) {
            return platform::err(std::string("number too large to fit in target type"));
        }
    }
    return static_cast<std::uint8_t>(value);
}

std::uint8_t clamp_number_axes_shown(std::uint8_t value) {
    return std::clamp<std::uint8_t>(value, 1, 8);
}

}  // namespace scalvue::persistence
