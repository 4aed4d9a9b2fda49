#pragma once

// Poll messages that carry the same content in every family that knows them. Each family's
// `message` namespace names the ones it uses next to its own (its `AxisSetting`, for one).

#include <cstdint>
#include <string>

#include "orvex_hardware/devices/settings.hpp"

namespace orvex_hardware::devices::shared_messages {

struct Position {
    std::uint8_t axis_index;
    double metres;
    friend bool operator==(const Position&, const Position&) = default;
};
struct EchoMode {
    devices::EchoMode value;
    friend bool operator==(const EchoMode&, const EchoMode&) = default;
};
struct OutputMode {
    devices::OutputMode value;
    friend bool operator==(const OutputMode&, const OutputMode&) = default;
};
// The Rilvane V4 receiver and the Daskel V3 multiplexer; the Rilvane V3 receiver reports a byte.
struct Delimiter {
    devices::Delimiter value;
    friend bool operator==(const Delimiter&, const Delimiter&) = default;
};
struct SerialRecordMarker {
    devices::SerialRecordMarker value;
    friend bool operator==(const SerialRecordMarker&, const SerialRecordMarker&) = default;
};
struct Terminator {
    devices::Terminator value;
    friend bool operator==(const Terminator&, const Terminator&) = default;
};
// A line that no parser recognised: the trimmed line.
struct Unrecognized {
    std::string text;
    friend bool operator==(const Unrecognized&, const Unrecognized&) = default;
};
struct Nothing {
    friend bool operator==(const Nothing&, const Nothing&) = default;
};

}  // namespace orvex_hardware::devices::shared_messages
