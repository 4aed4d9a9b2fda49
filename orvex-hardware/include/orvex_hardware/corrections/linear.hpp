#pragma once

// Linear and angle-gauge corrections of one axis. Lengths are held in metres and angles in
// radians, whatever the type names say; millimetres and degrees exist only at the edges.

#include <optional>
#include <string>
#include <variant>

namespace orvex_hardware::corrections {

struct LengthMM {
    double value;
    friend bool operator==(const LengthMM&, const LengthMM&) = default;
};

struct AngleDegrees {
    double value;
    friend bool operator==(const AngleDegrees&, const AngleDegrees&) = default;
};

struct RatioCoefficient {
    double value;
    friend bool operator==(const RatioCoefficient&, const RatioCoefficient&) = default;
};

// Linear (index 0) or Angular (index 1).
using CorrectedPosition = std::variant<LengthMM, AngleDegrees>;

struct LinearAxisConfiguration {
    LengthMM offset;
    LengthMM datum_preset;
    RatioCoefficient scale;
    // Present: the axis is an angle gauge with this pivot distance and apply() yields an angle.
    std::optional<LengthMM> angle_gage_pivot_distance;

    // A plain length: no offset, no preset, scale 1.
    static LinearAxisConfiguration default_configuration();
    // An angle gauge reading a right angle at a 90 mm preset.
    static LinearAxisConfiguration angle_gage_default();

    // Moves the offset so that apply(raw) reads the datum preset (less 90 mm for an angle gauge).
    void datum(double raw);
    CorrectedPosition apply(double raw) const;

    friend bool operator==(const LinearAxisConfiguration&,
                           const LinearAxisConfiguration&) = default;
};

// Debug forms as logged: LengthMM(0.09), RatioCoefficient(1.0),
// LinearAxisConfiguration { offset: ..., datum_preset: ..., scale: ...,
// angle_gage_pivot_distance: None }.
std::string debug_form(LengthMM value);
std::string debug_form(AngleDegrees value);
std::string debug_form(RatioCoefficient value);
std::string debug_form(const std::optional<LengthMM>& value);
std::string debug_form(const LinearAxisConfiguration& value);
// Linear(LengthMM(..)) or Angular(AngleDegrees(..)).
std::string debug_form(const CorrectedPosition& value);

}  // namespace orvex_hardware::corrections
