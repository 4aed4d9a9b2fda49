#pragma once

// The answer of a reply parser to one trimmed line: a value (the line is this reply), nothing
// (the line is some other reply), or a SerialError (the line is this reply but malformed).

#include <cstdint>
#include <optional>

#include "orvex_hardware/errors.hpp"
#include "platform/core/result.hpp"

namespace orvex_hardware::devices {

template <class T>
using Reply = platform::Result<std::optional<T>, SerialError>;

// A per-axis reply: the axis index (the axis digit of the line minus 1) and the value.
template <class T>
struct AxisValue {
    std::uint8_t axis_index;
    T value;

    friend bool operator==(const AxisValue&, const AxisValue&) = default;
};

}  // namespace orvex_hardware::devices
