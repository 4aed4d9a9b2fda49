/*
 * Tests LinearAxisConfiguration: its two default configurations, exact results of apply for
 * lengths and angle gauges, the clamping of gauge angles, how datum rewrites only the offset, and
 * the debug forms of the correction types. Expected angles are radian values held in AngleDegrees;
 * degrees() converts them so tolerances can be written in degrees.
 */
#include "orvex_hardware/corrections/linear.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

using orvex_hardware::corrections::AngleDegrees;
using orvex_hardware::corrections::CorrectedPosition;
using orvex_hardware::corrections::LengthMM;
using orvex_hardware::corrections::LinearAxisConfiguration;
using orvex_hardware::corrections::RatioCoefficient;

constexpr double kHalfPi = 1.5707963267948966;
// 85 and 95 degrees in radians, the bounds at which gauge readings are clamped in the cases below.
constexpr double k85Degrees = 1.4835298641951802;
constexpr double k95Degrees = 1.6580627893946132;

// An empty pivot leaves the configuration a plain length axis; a pivot makes apply return an
// angle.
LinearAxisConfiguration config(double offset, double preset, double scale,
                               std::optional<double> pivot) {
    LinearAxisConfiguration result{LengthMM{offset}, LengthMM{preset}, RatioCoefficient{scale},
                                   std::nullopt};
    if (pivot) {
        result.angle_gage_pivot_distance = LengthMM{*pivot};
    }
    return result;
}

double degrees(double radians) {
    return radians * 180.0 / M_PI;
}

TEST(LinearAxisConfiguration, Defaults) {
    EXPECT_EQ(LinearAxisConfiguration::default_configuration(), config(0.0, 0.0, 1.0, {}));
    EXPECT_EQ(LinearAxisConfiguration::angle_gage_default(), config(0.0, 0.09, 1.0, 0.08575));
}

// Results compared bit for bit: the arithmetic is fixed (multiply, then add; no fusing).
TEST(LinearAxisConfiguration, ApplyIsExact) {
    struct Case {
        const char* what;
        LinearAxisConfiguration config;
        double raw;
        CorrectedPosition expected;
    };
    // Worked values: scale then offset gives 0.01 × 2.0 + 0.001. A gauge reading within 9.9e-6 of
    // zero on either side gives exactly a right angle, and NaN-free readings past the clamps give
    // exactly the 85 or 95 degree bound.
    const Case cases[] = {
        {"plain default passes the raw reading", config(0, 0, 1.0, {}), 0.123, LengthMM{0.123}},
        {"scale then offset", config(0.001, 0, 2.0, {}), 0.01, LengthMM{0.01 * 2.0 + 0.001}},
        {"nothing is clamped for a length", config(-5.0, 0, 3.0, {}), 1e6, LengthMM{3e6 - 5.0}},
        {"pivot present on a linear config gives an angle", config(0, 0, 1.0, 0.08575), 0.0,
         AngleDegrees{kHalfPi}},
        {"near zero is a right angle", config(0, 0, 1.0, 0.08575), 9.9e-6, AngleDegrees{kHalfPi}},
        {"negative near zero too", config(0, 0, 1.0, 0.08575), -9.9e-6, AngleDegrees{kHalfPi}},
        {"gauge default before datum clamps at 85 degrees", config(0, 0.09, 1.0, 0.08575), 0.05,
         AngleDegrees{k85Degrees}},
        {"below 95 degrees clamped down", config(0, 0, 1.0, 0.08575), -0.01,
         AngleDegrees{k95Degrees}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.config.apply(c.raw), c.expected) << c.what;
    }
}

TEST(LinearAxisConfiguration, AngleGaugeInsideTheClamps) {
    struct Case {
        double y;
        double degrees;
    };
    // y reached through offset alone (raw 0): the dead band edge itself is outside the band.
    const Case cases[] = {{0.0075, 85.0014}, {-0.0075, 94.9986}, {1e-5, 89.9933}, {-1e-5, 90.0067}};
    for (const Case& c : cases) {
        const auto angle = config(c.y, 0, 1.0, 0.08575).apply(0.0);
        ASSERT_TRUE(std::holds_alternative<AngleDegrees>(angle)) << c.y;
        EXPECT_NEAR(degrees(std::get<AngleDegrees>(angle).value), c.degrees, 1e-4) << c.y;
    }
    // Continuous through zero: the reflected branch is pi + atan within rounding.
    const double a = std::get<AngleDegrees>(config(-0.0075, 0, 1.0, 0.08575).apply(0.0)).value;
    // Traced: atan(0.08575 / −0.0075) ≈ −85.0014°, so 90 − 85.0014 + 90 = 94.9986°, the value
    // checked above, compared here bit for bit.
    EXPECT_EQ(a, (kHalfPi - std::fabs(std::atan(0.08575 / -0.0075))) + kHalfPi);
}

TEST(LinearAxisConfiguration, DatumThenApply) {
    struct Case {
        const char* what;
        LinearAxisConfiguration config;
        double raw;
        double expected_offset;
        CorrectedPosition expected;
    };
    // For a length, the new offset is preset − raw × scale, so the datum point reads the preset:
    // 0.025 − 0.1 = −0.075. For a gauge, the expected offsets fit preset − 0.09 − raw × scale, so
    // a preset of 0.09 puts the datum at y = 0, a right angle.
    const Case cases[] = {
        {"plain default reads exactly 0", config(0, 0, 1.0, {}), 0.123, -0.123, LengthMM{0.0}},
        {"plain preset", config(0.5, 0.025, 1.0, {}), 0.1, 0.025 - 0.1,
         LengthMM{0.1 + (0.025 - 0.1)}},
        {"scaled preset", config(0, 0.01, 2.5, {}), 0.2, 0.01 - 0.2 * 2.5,
         LengthMM{0.2 * 2.5 + (0.01 - 0.2 * 2.5)}},
        {"gauge default reads exactly a right angle", config(0, 0.09, 1.0, 0.08575), 0.0375,
         -0.0375, AngleDegrees{kHalfPi}},
        {"gauge with scale", config(0.3, 0.09, 1.7, 0.08575), -0.42, -(-0.42 * 1.7),
         AngleDegrees{kHalfPi}},
        {"gauge preset 0 moves 90 mm further", config(0, 0.0, 1.0, 0.5), 0.02, -0.09 - 0.02,
         AngleDegrees{k95Degrees}},
    };
    // Each case is copied so datum can change it; before keeps the old values to check that only
    // the offset moves.
    for (Case c : cases) {
        const auto before = c.config;
        c.config.datum(c.raw);
        EXPECT_EQ(c.config.offset.value, c.expected_offset) << c.what;
        EXPECT_EQ(c.config.datum_preset, before.datum_preset) << c.what;
        EXPECT_EQ(c.config.scale, before.scale) << c.what;
        EXPECT_EQ(c.config.angle_gage_pivot_distance, before.angle_gage_pivot_distance) << c.what;
        EXPECT_EQ(c.config.apply(c.raw), c.expected) << c.what;
    }
}

TEST(LinearAxisConfiguration, DatumedGaugeWithPreset975ReadsJustOver85Degrees) {
    // Traced: the offset becomes 0.0975 − 0.09 − 0.3 = −0.2925, so apply(0.3) sees y = 0.0075,
    // about 85.0014°, inside the clamp.
    auto gauge = config(0, 0.0975, 1.0, 0.08575);
    gauge.datum(0.3);
    const auto angle = std::get<AngleDegrees>(gauge.apply(0.3)).value;
    EXPECT_NEAR(degrees(angle), 85.0014, 1e-4);
}

TEST(LinearAxisConfiguration, NotANumberMeetsABound) {
    // NaN fails every comparison; the expected result shows it lands on the 95 degree bound.
    const auto angle = config(0, 0, 1.0, 0.08575).apply(std::nan(""));
    EXPECT_EQ(angle, CorrectedPosition{AngleDegrees{k95Degrees}});
}

// Numbers print as the shortest text that reads back to the same double, and always with a decimal
// point or an exponent: 1.0 rather than 1, and 1e-5 for 0.00001.
TEST(CorrectionDebugForms, ShortestNumbers) {
    using orvex_hardware::corrections::debug_form;
    EXPECT_EQ(debug_form(LengthMM{0.09}), "LengthMM(0.09)");
    EXPECT_EQ(debug_form(RatioCoefficient{1.0}), "RatioCoefficient(1.0)");
    EXPECT_EQ(debug_form(AngleDegrees{0.00001}), "AngleDegrees(1e-5)");
    EXPECT_EQ(debug_form(LinearAxisConfiguration::default_configuration()),
              "LinearAxisConfiguration { offset: LengthMM(0.0), datum_preset: LengthMM(0.0), "
              "scale: RatioCoefficient(1.0), angle_gage_pivot_distance: None }");
    EXPECT_EQ(debug_form(LinearAxisConfiguration::angle_gage_default()),
              "LinearAxisConfiguration { offset: LengthMM(0.0), datum_preset: LengthMM(0.09), "
              "scale: RatioCoefficient(1.0), angle_gage_pivot_distance: "
              "Some(LengthMM(0.08575)) }");
    EXPECT_EQ(debug_form(CorrectedPosition{LengthMM{-0.123}}), "Linear(LengthMM(-0.123))");
    EXPECT_EQ(debug_form(CorrectedPosition{AngleDegrees{kHalfPi}}),
              "Angular(AngleDegrees(1.5707963267948966))");
}

}  // namespace
