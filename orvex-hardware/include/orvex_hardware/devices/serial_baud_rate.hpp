#pragma once

#include <cstdint>
#include <string>

namespace orvex_hardware {

// The closed set of line speeds the library ever uses; declaration order is the index.
enum class SerialBaudRate : std::uint8_t { B1200, B2400, B9600, B19200, B38400, B57600, B115200 };

inline constexpr std::size_t kSerialBaudRateCount = 7;

// Bits per second.
std::uint32_t baud_value(SerialBaudRate rate);

// The variant name, e.g. "B9600".
std::string debug_form(SerialBaudRate rate);

}  // namespace orvex_hardware
