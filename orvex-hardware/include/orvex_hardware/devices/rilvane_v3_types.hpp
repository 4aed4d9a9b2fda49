#pragma once

// Settings, transmitter types and poll messages of the Rilvane V3 RF receiver.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "orvex_hardware/devices/settings.hpp"

namespace orvex_hardware::devices::rilvane_v3 {

inline constexpr std::size_t axis_count = 8;

// What the receiver has learned for an axis.
enum class TransmitterType : std::uint8_t { Unprogrammed, Encoder, Spc };

enum class RfChannel : std::uint8_t {
    Channel0,
    Channel1,
    Channel2,
    Channel3,
    Channel4,
    Channel5,
    Channel6,
    Channel7,
    Channel8,
    Channel9,
    Channel10,
    Channel11,
    Channel12,
    Channel13,
    Channel14,
    Channel15
};

// Whether the receiver is learning transmitters.
enum class AssociationMode : std::uint8_t { Enabled, Disabled };

struct RilvaneV3AxisSettings {
    ScaleDirection scale_direction{};
    LongScaleUsage long_scale_usage{};
    ReportedUnits reported_units{};

    friend bool operator==(const RilvaneV3AxisSettings&, const RilvaneV3AxisSettings&) = default;
};

struct RilvaneV3Settings {
    EchoMode echo_mode{};
    SerialRecordMarker record_marker{};
    // Element i belongs to device axis i+1; an absent element is neither known nor written.
    std::array<std::optional<RilvaneV3AxisSettings>, axis_count> axis_settings{};
    // Mode0 to Mode4.
    OutputMode output_mode{};
    Terminator terminator{};
    // The delimiter character itself (a tab is 9, a blank 32).
    std::uint8_t delimiter = '\t';
    RfChannel rf_channel{};

    friend bool operator==(const RilvaneV3Settings&, const RilvaneV3Settings&) = default;
};

using RilvaneV3AxisSetting = std::variant<ReportedUnits, ScaleDirection, LongScaleUsage>;

namespace message {

struct Position {
    std::uint8_t axis_index;
    double metres;
    friend bool operator==(const Position&, const Position&) = default;
};
struct OutputMode {
    devices::OutputMode value;
    friend bool operator==(const OutputMode&, const OutputMode&) = default;
};
// The delimiter byte.
struct Delimiter {
    std::uint8_t value;
    friend bool operator==(const Delimiter&, const Delimiter&) = default;
};
struct EchoMode {
    devices::EchoMode value;
    friend bool operator==(const EchoMode&, const EchoMode&) = default;
};
struct SerialRecordMarker {
    devices::SerialRecordMarker value;
    friend bool operator==(const SerialRecordMarker&, const SerialRecordMarker&) = default;
};
struct Terminator {
    devices::Terminator value;
    friend bool operator==(const Terminator&, const Terminator&) = default;
};
struct Unrecognized {
    std::string text;
    friend bool operator==(const Unrecognized&, const Unrecognized&) = default;
};
struct AssociationMode {
    rilvane_v3::AssociationMode value;
    friend bool operator==(const AssociationMode&, const AssociationMode&) = default;
};
struct RfChannel {
    rilvane_v3::RfChannel value;
    friend bool operator==(const RfChannel&, const RfChannel&) = default;
};
struct AxisSetting {
    std::uint8_t axis_index;
    RilvaneV3AxisSetting setting;
    friend bool operator==(const AxisSetting&, const AxisSetting&) = default;
};
struct TransmitterType {
    std::uint8_t axis_index;
    rilvane_v3::TransmitterType type;
    friend bool operator==(const TransmitterType&, const TransmitterType&) = default;
};
struct Nothing {
    friend bool operator==(const Nothing&, const Nothing&) = default;
};

}  // namespace message

using RilvaneV3Message =
    std::variant<message::Position, message::OutputMode, message::Delimiter, message::EchoMode,
                 message::SerialRecordMarker, message::Terminator, message::Unrecognized,
                 message::AssociationMode, message::RfChannel, message::AxisSetting,
                 message::TransmitterType, message::Nothing>;

}  // namespace orvex_hardware::devices::rilvane_v3
