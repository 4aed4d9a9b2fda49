/*
 * Turns a device's reply bytes into a double. The bytes must decode as UTF-8 and then follow the
 * locale-free decimal grammar, and a position must also be finite.
 */
#include "orvex_hardware/devices/number.hpp"

#include <cmath>

#include "decimal_text.hpp"

namespace orvex_hardware::devices {

namespace {
constexpr const char* kInvalidNumber = "Invalid floating point number";
}  // namespace

platform::Result<double, SerialError> parse_number(std::string_view bytes) {
    auto text = string_from_utf8(bytes);
    if (!text) {
        return platform::err(SerialError(std::move(text).error()));
    }
    const std::optional<double> value = read_decimal_text(*text);
    if (!value) {
        return platform::err(SerialError(SerialParseError{kInvalidNumber}));
    }
    return *value;
}

platform::Result<double, SerialError> parse_position_value(std::string_view bytes) {
    auto value = parse_number(bytes);
    // read_decimal_text accepts "inf" and "nan" and turns overflow into an infinity, so "1e999"
    // parses as a number but is refused here as a position. An error from parse_number passes
    // through unchanged.
    if (value && !std::isfinite(*value)) {
        return platform::err(SerialError(SerialParseError{kInvalidNumber}));
    }
    return value;
}

}  // namespace orvex_hardware::devices
