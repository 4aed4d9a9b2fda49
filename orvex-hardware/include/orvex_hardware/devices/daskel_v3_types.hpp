/*
 * DaskelV3Settings holds the multiplexer's whole configuration: one DaskelV3AxisSettings per axis
 * plus the values that apply to the whole link. Each poll yields one DaskelV3Message. A per-axis
 * reply becomes message::AxisSetting, whose variant names the single axis field that the line
 * reported. Link-wide replies use the shared message types.
 */
#pragma once

// Settings and poll messages of the Daskel V3 multiplexer.

#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "orvex_hardware/devices/settings.hpp"
#include "orvex_hardware/devices/shared_messages.hpp"

namespace orvex_hardware::devices::daskel_v3 {

// Sizes axis_settings, so an axis index used with it must be 0, 1 or 2.
inline constexpr std::size_t kAxisCount = 3;

enum class EncoderSensitivity : std::uint8_t {
    Sensitivity0,
    Sensitivity1,
    Sensitivity2,
    Sensitivity3
};

struct DaskelV3AxisSettings {
    // Set commands carry this with exactly five decimals, so the default 1.0 is written as
    // "1.00000".
    double linear_multiplier = 1.0;
    DisplayResolution display_resolution{};
    // Written as its number through the generic command_digit, e.g. Sensitivity2 becomes '2'.
    EncoderSensitivity encoder_sensitivity{};
    // Millimeters or Inches: the multiplexer knows no DRO-defined units.
    ReportedUnits reported_units{};
    ScaleDirection scale_direction{};
    LongScaleUsage long_scale_usage{};

    // The defaulted == compares every field, with the double compared exactly.
    friend bool operator==(const DaskelV3AxisSettings&, const DaskelV3AxisSettings&) = default;
};

struct DaskelV3Settings {
    // Element i belongs to device axis i+1.
    std::array<DaskelV3AxisSettings, kAxisCount> axis_settings{};
    Terminator terminator{};
    OutputMode output_mode{};
    Delimiter delimiter{};
    EchoMode echo_mode{};
    SerialRecordMarker record_marker{};

    // Equal only when all three axes and every link-wide field match.
    friend bool operator==(const DaskelV3Settings&, const DaskelV3Settings&) = default;
};

using devices::LinearMultiplier;

using DaskelV3AxisSetting = std::variant<ReportedUnits, ScaleDirection, LongScaleUsage,
                                         LinearMultiplier, DisplayResolution, EncoderSensitivity>;

namespace message {

using shared_messages::Delimiter;
using shared_messages::EchoMode;
using shared_messages::Nothing;
using shared_messages::OutputMode;
using shared_messages::Position;
using shared_messages::SerialRecordMarker;
using shared_messages::Terminator;
using shared_messages::Unrecognized;

struct AxisSetting {
    // Zero-based: the axis digit of the reply line minus 1, so device axis 1 is index 0.
    std::uint8_t axis_index;
    DaskelV3AxisSetting setting;
    friend bool operator==(const AxisSetting&, const AxisSetting&) = default;
};
// The status value 0 to 9: bit i set means device axis i+1 is connected.
struct StatusReport {
    // Each bit stands for one axis. For example, 5 is binary 101: bits 0 and 2 are set, so axes 1
    // and 3 are connected.
    std::uint8_t status;
    friend bool operator==(const StatusReport&, const StatusReport&) = default;
};

}  // namespace message

using DaskelV3Message =
    std::variant<message::Position, message::EchoMode, message::OutputMode, message::Delimiter,
                 message::SerialRecordMarker, message::Terminator, message::AxisSetting,
                 message::StatusReport, message::Unrecognized, message::Nothing>;

}  // namespace orvex_hardware::devices::daskel_v3
