#pragma once

// Setting enumerations that the device families share. Every value is one byte and is written
// in a command as one digit (`command_digit`); how a device reports it back differs by family
// and lives with each family's reply parsers.

#include <cstdint>
#include <string>

namespace orvex_hardware::devices {

enum class EchoMode : std::uint8_t { On, Off };

// The numbered output modes; the Rilvane V4 receiver and the Daskel V3 multiplexer know 0 to 3,
// the Rilvane V3 receiver 0 to 4.
enum class OutputMode : std::uint8_t { Mode0, Mode1, Mode2, Mode3, Mode4 };

enum class Delimiter : std::uint8_t { Tab, Space, Comma };

// The character that separates the fields of a position line.
constexpr char delimiter_character(Delimiter delimiter) {
    switch (delimiter) {
        case Delimiter::Tab:
            return '\t';
        case Delimiter::Space:
            return ' ';
        case Delimiter::Comma:
            return ',';
    }
    return '\t';
}

enum class Terminator : std::uint8_t { CrLf, Cr, LfCr, CrCr, Semicolon, Asterisk };

enum class SerialRecordMarker : std::uint8_t { On, Off };

enum class LongScaleUsage : std::uint8_t { Enabled, Disabled };

enum class ScaleDirection : std::uint8_t { Direction0, Direction1 };

enum class DisplayResolution : std::uint8_t {
    Resolution0,
    Resolution1,
    Resolution2,
    Resolution3,
    Resolution4
};

// The unit in which a device reports an axis (not the unit the axis is shown in).
enum class ReportedUnits : std::uint8_t { Millimeters, Inches, DroDefined };

// The one character that stands for a setting value in a set command: the value's number for
// the numbered settings, "1" for on / enabled and "0" for off / disabled.
template <class Setting>
constexpr char command_digit(Setting value) {
    return static_cast<char>('0' + static_cast<std::uint8_t>(value));
}
constexpr char command_digit(EchoMode value) {
    return value == EchoMode::On ? '1' : '0';
}
constexpr char command_digit(SerialRecordMarker value) {
    return value == SerialRecordMarker::On ? '1' : '0';
}
constexpr char command_digit(LongScaleUsage value) {
    return value == LongScaleUsage::Enabled ? '1' : '0';
}

// A linear multiplier as the set commands carry it: exactly five decimals, decimal point
// whatever the locale ("1.00000").
std::string format_linear_multiplier(double multiplier);

// A linear multiplier as a per-axis setting kind of the Rilvane V4 receiver and the Daskel V3
// multiplexer.
struct LinearMultiplier {
    double value;
    friend bool operator==(const LinearMultiplier&, const LinearMultiplier&) = default;
};

// The bounds, both excluded, within which a device's linear multiplier is believed.
inline constexpr double kLinearMultiplierLowerBound = 0.1;
inline constexpr double kLinearMultiplierUpperBound = 5.0;

}  // namespace orvex_hardware::devices
