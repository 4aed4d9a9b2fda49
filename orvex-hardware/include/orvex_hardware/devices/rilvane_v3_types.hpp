#pragma once

// Settings, transmitter types and poll messages of the Rilvane V3 RF receiver.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "orvex_hardware/devices/settings.hpp"
#include "orvex_hardware/devices/shared_messages.hpp"

namespace orvex_hardware::devices::rilvane_v3 {

inline constexpr std::size_t kAxisCount = 8;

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
    std::array<std::optional<RilvaneV3AxisSettings>, kAxisCount> axis_settings{};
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

using shared_messages::EchoMode;
using shared_messages::Nothing;
using shared_messages::OutputMode;
using shared_messages::Position;
using shared_messages::SerialRecordMarker;
using shared_messages::Terminator;
using shared_messages::Unrecognized;

// The delimiter byte.
struct Delimiter {
    std::uint8_t value;
    friend bool operator==(const Delimiter&, const Delimiter&) = default;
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

}  // namespace message

using RilvaneV3Message =
    std::variant<message::Position, message::OutputMode, message::Delimiter, message::EchoMode,
                 message::SerialRecordMarker, message::Terminator, message::Unrecognized,
                 message::AssociationMode, message::RfChannel, message::AxisSetting,
                 message::TransmitterType, message::Nothing>;

}  // namespace orvex_hardware::devices::rilvane_v3
