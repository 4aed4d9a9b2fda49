#pragma once

// Numbers in device lines (positions and linear multipliers), read the same way whatever the
// process locale.

#include <string_view>

#include "orvex_hardware/errors.hpp"
#include "platform/core/result.hpp"

namespace orvex_hardware::devices {

// An optional sign, decimal digits with an optional decimal point and an optional exponent, or
// "inf", "infinity" or "nan" in any letter case; no blanks. Bytes that are not UTF-8 give a
// FromUtf8Error, any other text "Invalid floating point number".
platform::Result<double, SerialError> parse_number(std::string_view bytes);

// parse_number for a position: a position that is not a finite number is refused with
// "Invalid floating point number", so that no NaN or infinity reaches a datum or the database.
platform::Result<double, SerialError> parse_position_value(std::string_view bytes);

}  // namespace orvex_hardware::devices
