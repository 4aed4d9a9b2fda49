/*
 * Turns a raw axis reading into a corrected length or, when a pivot distance is set, into a
 * clamped gauge angle, and renders these types as debug text. datum() sets the offset so that
 * apply() on that same raw reading lands on the datum preset, moved by kAngleGageDatumShift for a
 * gauge. apply() scales, adds the offset and, for a gauge, converts the length through atan. The
 * debug_form overloads nest through wrapped().
 */
#include "orvex_hardware/corrections/linear.hpp"

#include <cmath>

#include "platform/core/float_format.hpp"

namespace orvex_hardware::corrections {

namespace {

// An angle gauge reads a right angle when its corrected length is 90 mm short of the preset.
constexpr double kAngleGageDatumShift = -0.09;
constexpr double kDefaultPivotDistance = 0.08575;
// Lengths this close to zero are taken as the right angle itself.
constexpr double kRightAngleDeadBand = 1e-5;
constexpr double kHalfPi = 1.5707963267948966;
// 95 and 85 degrees: the gauge cannot physically leave this range.
constexpr double kMaxAngle = 1.6580627893946132;
constexpr double kMinAngle = 1.4835298641951802;

std::string wrapped(const char* type, double value) {
    return std::string(type) + "(" + platform::format_shortest(value, platform::FloatStyle::Debug) +
           ")";
}

}  // namespace

LinearAxisConfiguration LinearAxisConfiguration::default_configuration() {
    return {LengthMM{0.0}, LengthMM{0.0}, RatioCoefficient{1.0}, std::nullopt};
}

LinearAxisConfiguration LinearAxisConfiguration::angle_gage_default() {
    // The preset of 0.09 cancels kAngleGageDatumShift, so datum() aims the corrected length at
    // zero, which apply() reads as the right angle.
    return {LengthMM{0.0}, LengthMM{0.09}, RatioCoefficient{1.0}, LengthMM{kDefaultPivotDistance}};
}

void LinearAxisConfiguration::datum(double raw) {
    double target = datum_preset.value;
    if (angle_gage_pivot_distance.has_value()) {
        target = target + kAngleGageDatumShift;
    }
    // Solves raw * scale + offset = target. Example: preset 0, scale 1 and raw 12.5 give offset
    // -12.5, and apply(12.5) then returns LengthMM{0}.
    offset.value = target - (raw * scale.value);
}

CorrectedPosition LinearAxisConfiguration::apply(double raw) const {
    const double scaled = raw * scale.value;
    const double y = scaled + offset.value;
    if (!angle_gage_pivot_distance.has_value()) {
        return LengthMM{y};
    }
    if (std::fabs(y) < kRightAngleDeadBand) {
        return AngleDegrees{kHalfPi};
    }
    // With the default pivot, y = 0.005 gives atan(17.15) ≈ 1.5126, which is inside the bounds. An
    // infinite y gives zero, which the clamp raises to kMinAngle.
    double angle = std::atan(angle_gage_pivot_distance->value / y);
    if (angle < 0.0) {
        // A negative y lands past the right angle, at pi minus the magnitude. Example: y = -0.01
        // gives atan(-8.575) ≈ -1.4547, then 1.6869, which the clamp brings down to kMaxAngle.
        angle = (kHalfPi - std::fabs(angle)) + kHalfPi;
    }
    // fmin/fmax: a NaN angle gives way to the bound instead of passing through.
    angle = std::fmin(angle, kMaxAngle);
    angle = std::fmax(angle, kMinAngle);
    return AngleDegrees{angle};
}

std::string debug_form(LengthMM value) {
    return wrapped("LengthMM", value.value);
}

std::string debug_form(AngleDegrees value) {
    return wrapped("AngleDegrees", value.value);
}

std::string debug_form(RatioCoefficient value) {
    return wrapped("RatioCoefficient", value.value);
}

std::string debug_form(const std::optional<LengthMM>& value) {
    return value ? "Some(" + debug_form(*value) + ")" : "None";
}

std::string debug_form(const LinearAxisConfiguration& value) {
    return "LinearAxisConfiguration { offset: " + debug_form(value.offset) +
           ", datum_preset: " + debug_form(value.datum_preset) +
           ", scale: " + debug_form(value.scale) +
           ", angle_gage_pivot_distance: " + debug_form(value.angle_gage_pivot_distance) + " }";
}

std::string debug_form(const CorrectedPosition& value) {
    if (const auto* length = std::get_if<LengthMM>(&value)) {
        return "Linear(" + debug_form(*length) + ")";
    }
    return "Angular(" + debug_form(std::get<AngleDegrees>(value)) + ")";
}

}  // namespace orvex_hardware::corrections
