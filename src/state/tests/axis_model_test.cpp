/*
 * Checks the axis model: that every default axis starts with the same name, units, precision, mode
 * and configurations, that each setting enum maps to its stored text, to a debug name and back,
 * and that debug forms of statuses and whole axes print values as they are held in memory. Each
 * test builds its own values from default_axes or literals, so the tests share no state.
 */
#include "state/axis_settings.hpp"
#include "state/axis_status.hpp"
#include "state/real_axis.hpp"

#include <gtest/gtest.h>

namespace {

using namespace scalvue::state;
using orvex_hardware::corrections::AngleDegrees;
using orvex_hardware::corrections::LengthMM;
using orvex_hardware::corrections::LinearAxisConfiguration;

// Every slot starts with no status and nothing measured; the linear config is the plain default,
// while the axial config comes from the angle-gauge preset.
TEST(DefaultAxes, EightIdenticalMillimetreAxesWithAngleGaugeAxialConfig) {
    const Axes axes = default_axes();
    for (const RealAxis& axis : axes) {
        EXPECT_EQ(axis.name, "Axis");
        EXPECT_EQ(axis.linear_config, LinearAxisConfiguration::default_configuration());
        EXPECT_EQ(axis.axial_config, LinearAxisConfiguration::angle_gage_default());
        EXPECT_EQ(axis.units, Units::Millimeters);
        EXPECT_EQ(axis.precision, Precision::ThreeDp);
        EXPECT_EQ(axis.fractional_mode, FractionalMode::Decimal);
        EXPECT_EQ(axis.status, AxisStatus(AxisStatus::None{}));
        // The three positions are optionals, so EXPECT_FALSE checks that each is empty rather than
        // zero.
        EXPECT_FALSE(axis.last_raw_position);
        EXPECT_FALSE(axis.linear_position);
        EXPECT_FALSE(axis.angular_position);
    }
}

TEST(AxisSettings, TextsAndDebugFormsInDeclarationOrder) {
    EXPECT_EQ(to_text(Units::Inches), "in");
    EXPECT_EQ(to_text(Units::Feet), "ft");
    EXPECT_EQ(to_text(Units::Millimeters), "mm");
    EXPECT_EQ(to_text(Units::Degrees), "degrees");
    EXPECT_EQ(to_text(Precision::OneDp), "1dp");
    EXPECT_EQ(to_text(Precision::ThreeDp), "3dp");
    EXPECT_EQ(to_text(FractionalMode::SixteenthsSimplified), "16ths_simplified");
    EXPECT_EQ(to_text(FractionalMode::ThirtySeconds), "32nds");
    EXPECT_EQ(to_text(FractionalMode::SixtyFourths), "64ths");

    EXPECT_EQ(debug_form(Units::Millimeters), "Millimeters");
    EXPECT_EQ(debug_form(Precision::ThreeDp), "ThreeDp");
    EXPECT_EQ(debug_form(FractionalMode::SixteenthsSimplified), "SixteenthsSimplified");

    // from_text matches the stored text exactly: case matters, so "MM" fails, and nothing is
    // trimmed, so " 2dp" fails; "16ths" is plain Sixteenths, distinct from "16ths_simplified".
    EXPECT_EQ(from_text<Units>("degrees"), Units::Degrees);
    EXPECT_EQ(from_text<Units>("MM"), std::nullopt);
    EXPECT_EQ(from_text<Precision>(" 2dp"), std::nullopt);
    EXPECT_EQ(from_text<FractionalMode>("16ths"), FractionalMode::Sixteenths);
}

TEST(AxisStatus, DebugForms) {
    EXPECT_EQ(debug_form(AxisStatus::None{}), "None");
    EXPECT_EQ(debug_form(AxisStatus::Connected{true}), "Connected { connected: true }");
    EXPECT_EQ(debug_form(AxisStatus::Detailed{true, false, false}),
              "Detailed { connected: true, faulted: false, low_battery: false }");
}

TEST(RealAxis, DebugFormShowsMemoryUnits) {
    RealAxis axis = default_axes()[0];
    // The name holds quotes so that the expected debug text shows them escaped inside the quoted
    // name.
    axis.name = "X \"main\"";
    axis.last_raw_position = 0.123;
    axis.linear_position = LengthMM{0.123};
    // Values print as stored: linear_position 0.123 shows LengthMM(0.123), and the angle-gauge
    // datum that JSON writes as 90 appears as 0.09, so LengthMM holds metres here.
    EXPECT_EQ(debug_form(axis),
              "RealAxis { name: \"X \\\"main\\\"\", "
              "linear_config: LinearAxisConfiguration { offset: LengthMM(0.0), "
              "datum_preset: LengthMM(0.0), scale: RatioCoefficient(1.0), "
              "angle_gage_pivot_distance: None }, "
              "axial_config: LinearAxisConfiguration { offset: LengthMM(0.0), "
              "datum_preset: LengthMM(0.09), scale: RatioCoefficient(1.0), "
              "angle_gage_pivot_distance: Some(LengthMM(0.08575)) }, "
              "units: Millimeters, precision: ThreeDp, fractional_mode: Decimal, status: None, "
              "last_raw_position: Some(0.123), linear_position: Some(LengthMM(0.123)), "
              "angular_position: None }");
}

// Each part function passes through a value of its own kind and yields nullopt for the other kind.
TEST(CorrectionParts, AxisKeepsOnlyItsOwnKind) {
    EXPECT_EQ(linear_part(LengthMM{0.5}), LengthMM{0.5});
    EXPECT_EQ(linear_part(AngleDegrees{1.0}), std::nullopt);
    EXPECT_EQ(angular_part(AngleDegrees{1.0}), AngleDegrees{1.0});
    EXPECT_EQ(angular_part(LengthMM{0.5}), std::nullopt);
}

}  // namespace
