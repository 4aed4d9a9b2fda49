#pragma once

// What the per-axis reply parsers answer (through ParseResult of the link).

#include <cstdint>

#include "orvex_hardware/link.hpp"

namespace orvex_hardware::devices {

// A per-axis reply: the axis index (the axis digit of the line minus 1) and the value.
template <class T>
struct AxisValue {
    std::uint8_t axis_index;
    T value;

    friend bool operator==(const AxisValue&, const AxisValue&) = default;
};

}  // namespace orvex_hardware::devices
