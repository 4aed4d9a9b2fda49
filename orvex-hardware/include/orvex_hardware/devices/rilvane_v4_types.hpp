#pragma once

// Settings, status masks and poll messages of the Rilvane V4 RF receiver.

#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "orvex_hardware/devices/settings.hpp"
#include "orvex_hardware/devices/shared_messages.hpp"

namespace orvex_hardware::devices::rilvane_v4 {

inline constexpr std::size_t kAxisCount = 8;
inline constexpr std::size_t kKeyboardDelimiterSlots = 3;

enum class KeyboardOutputMode : std::uint8_t { Mode0, Mode1, Mode2, Mode3 };

enum class OutputPort : std::uint8_t { SerialAndKeyboard, SerialOnly, KeyboardOnly };

enum class KeyboardDelimiter : std::uint8_t {
    None,
    Tab,
    Space,
    Comma,
    ArrowRight,
    ArrowLeft,
    ArrowUp,
    ArrowDown,
    Enter
};

using KeyboardDelimiterSlots = std::array<KeyboardDelimiter, kKeyboardDelimiterSlots>;

struct RilvaneV4AxisSettings {
    double linear_multiplier = 1.0;
    // Slots 1, 2 and 3.
    KeyboardDelimiterSlots keyboard_delimiters{};
    DisplayResolution display_resolution{};
    ReportedUnits reported_units{};
    OutputPort output_port{};
    ScaleDirection scale_direction{};
    LongScaleUsage long_scale_usage{};

    friend bool operator==(const RilvaneV4AxisSettings&, const RilvaneV4AxisSettings&) = default;
};

struct RilvaneV4Settings {
    // Element i belongs to device axis i+1.
    std::array<RilvaneV4AxisSettings, kAxisCount> axis_settings{};
    Terminator terminator{};
    OutputMode output_mode{};
    KeyboardOutputMode keyboard_output_mode{};
    Delimiter delimiter{};
    EchoMode echo_mode{};
    SerialRecordMarker record_marker{};

    friend bool operator==(const RilvaneV4Settings&, const RilvaneV4Settings&) = default;
};

// One status line. Bit i of each mask is device axis i+1.
struct AxisStatusMasks {
    // Set: the axis reports no fault.
    std::uint8_t status_ok = 0;
    // Set: the transmitter's battery is low.
    std::uint8_t low_battery = 0;
    // Set: the axis is connected.
    std::uint8_t connected = 0;

    friend bool operator==(const AxisStatusMasks&, const AxisStatusMasks&) = default;
};

using devices::LinearMultiplier;

// All three slots of an axis as they stand after a keyboard-delimiter reply.
struct KeyboardDelimiters {
    KeyboardDelimiterSlots slots;
    friend bool operator==(const KeyboardDelimiters&, const KeyboardDelimiters&) = default;
};

using RilvaneV4AxisSetting = std::variant<ReportedUnits, ScaleDirection, LongScaleUsage, OutputPort,
                                          LinearMultiplier, DisplayResolution, KeyboardDelimiters>;

namespace message {

using shared_messages::Delimiter;
using shared_messages::EchoMode;
using shared_messages::Nothing;
using shared_messages::OutputMode;
using shared_messages::Position;
using shared_messages::SerialRecordMarker;
using shared_messages::Terminator;
using shared_messages::Unrecognized;

struct KeyboardOutputMode {
    rilvane_v4::KeyboardOutputMode value;
    friend bool operator==(const KeyboardOutputMode&, const KeyboardOutputMode&) = default;
};
struct AxisSetting {
    std::uint8_t axis_index;
    RilvaneV4AxisSetting setting;
    friend bool operator==(const AxisSetting&, const AxisSetting&) = default;
};
struct StatusReport {
    AxisStatusMasks masks;
    friend bool operator==(const StatusReport&, const StatusReport&) = default;
};

}  // namespace message

using RilvaneV4Message =
    std::variant<message::Position, message::EchoMode, message::OutputMode,
                 message::KeyboardOutputMode, message::Delimiter, message::SerialRecordMarker,
                 message::Terminator, message::AxisSetting, message::StatusReport,
                 message::Unrecognized, message::Nothing>;

}  // namespace orvex_hardware::devices::rilvane_v4
