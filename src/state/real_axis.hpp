#pragma once

// One measuring axis as the application holds it. Its index (0 to 7) in AppState is its identity.

#include "state/axis_settings.hpp"
#include "state/axis_status.hpp"

#include <orvex_hardware/corrections/linear.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>

namespace scalvue::state {

inline constexpr std::size_t kAxisCount = 8;

struct RealAxis {
    std::string name;
    // Used while the axis is linear (any units but Degrees).
    orvex_hardware::corrections::LinearAxisConfiguration linear_config;
    // Used while the axis is in Degrees; normally an angle gauge with a pivot distance.
    orvex_hardware::corrections::LinearAxisConfiguration axial_config;
    Units units = Units::Millimeters;
    Precision precision = Precision::ThreeDp;
    FractionalMode fractional_mode = FractionalMode::Decimal;
    AxisStatus status;
    // The last reading before correction, metres. Internal: never in JSON or the database.
    std::optional<double> last_raw_position;
    // Metres.
    std::optional<orvex_hardware::corrections::LengthMM> linear_position;
    // Radians.
    std::optional<orvex_hardware::corrections::AngleDegrees> angular_position;

    bool operator==(const RealAxis&) const = default;
};

using Axes = std::array<RealAxis, kAxisCount>;

// The part of a correction result that an axis of each kind keeps; the other kind gives nothing.
inline std::optional<orvex_hardware::corrections::LengthMM> linear_part(
    const orvex_hardware::corrections::CorrectedPosition& corrected) {
    const auto* length = std::get_if<orvex_hardware::corrections::LengthMM>(&corrected);
    return length != nullptr ? std::optional(*length) : std::nullopt;
}
inline std::optional<orvex_hardware::corrections::AngleDegrees> angular_part(
    const orvex_hardware::corrections::CorrectedPosition& corrected) {
    const auto* angle = std::get_if<orvex_hardware::corrections::AngleDegrees>(&corrected);
    return angle != nullptr ? std::optional(*angle) : std::nullopt;
}

// Eight identical axes named "Axis": plain linear correction, angle-gauge axial correction,
// millimetres with three decimals, decimal display, no status and no positions.
Axes default_axes();

// "RealAxis { name: \"Axis\", linear_config: LinearAxisConfiguration { ... }, ... }" with the
// values as held in memory (metres, radians).
std::string debug_form(const RealAxis& axis);

}  // namespace scalvue::state
