/*
 * Tests the conversion between a stored axis row and the in-memory axis in both directions.
 * axis_from_row gets a row with the seed values and then copies with one or two columns spoiled;
 * each case checks whether the row loads and, if not, the exact message of the first check that
 * fails. save_axis_parameters is checked for the thirteen bound values in statement order and for
 * the message it gives on each value that cannot be stored. Paired faults in one case pin down the
 * order in which the checks run.
 */
#include "persistence/axis_row.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace scalvue::persistence {
namespace {

using orvex_hardware::corrections::LengthMM;
using orvex_hardware::corrections::LinearAxisConfiguration;
using orvex_hardware::corrections::RatioCoefficient;

// Non-finite values probe which fields refuse them and which take them as "no value".
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The stored form is in millimetres, and these are the values the open-database tests read back
// from a fresh file (kSeedRow there), so each case starts from a row known to load.
AxisRow seed_row() {
    AxisRow row;
    row.axis_index = 0;
    row.name = "X";
    row.linear_offset = 0.0;
    row.linear_datum_preset = 0.0;
    row.linear_scale = 1.0;
    row.axial_offset = 0.0;
    row.axial_datum_preset = 90.0;
    row.axial_scale = 1.0;
    row.axial_angle_gage_pivot_distance = 215.9;
    row.units = "in";
    row.precision = "3dp";
    row.fractional_mode = "decimal";
    return row;
}

TEST(AxisFromRow, SeedRowLoadsInMetresWithoutLiveValues) {
    auto axis = axis_from_row(seed_row());
    ASSERT_TRUE(axis.has_value()) << axis.error();
    EXPECT_EQ(axis->name, "X");
    // The linear columns hold 0, 0 and 1 with no pivot distance, which loads as exactly the
    // default linear configuration.
    EXPECT_EQ(axis->linear_config, LinearAxisConfiguration::default_configuration());
    // Stored lengths are millimetres and memory holds metres, so 90.0 mm becomes 0.09 m; the
    // expected value is written as the same product so that an exact comparison holds.
    EXPECT_EQ(axis->axial_config.datum_preset.value, 90.0 * 0.001);
    EXPECT_EQ(axis->axial_config.angle_gage_pivot_distance->value, 215.9 * 0.001);
    EXPECT_EQ(axis->units, state::Units::Inches);
    EXPECT_EQ(axis->precision, state::Precision::ThreeDp);
    EXPECT_EQ(axis->fractional_mode, state::FractionalMode::Decimal);
    // Live values have no columns, so a loaded axis starts with the default status and no
    // positions at all.
    EXPECT_EQ(axis->status, state::AxisStatus{});
    EXPECT_EQ(axis->last_raw_position, std::nullopt);
    EXPECT_EQ(axis->linear_position, std::nullopt);
    EXPECT_EQ(axis->angular_position, std::nullopt);
}

// Each case edits a fresh seed row and expects either success, marked by an empty error, or one
// exact message. Text columns match exactly: no case folding and no trimming, as the upper-case
// and padded units show.
TEST(AxisFromRow, EachColumnIsCheckedInOrder) {
    struct Case {
        const char* name;
        void (*edit)(AxisRow&);
        std::string error;  // empty: loads
    };
    const Case cases[] = {
        {"feet", [](AxisRow& r) { r.units = "ft"; }, ""},
        {"16ths simplified", [](AxisRow& r) { r.fractional_mode = "16ths_simplified"; }, ""},
        {"upper-case units", [](AxisRow& r) { r.units = "FT"; }, "Invalid units: FT"},
        {"padded units", [](AxisRow& r) { r.units = " mm"; }, "Invalid units:  mm"},
        {"bad precision", [](AxisRow& r) { r.precision = "4dp"; }, "Invalid precision: 4dp"},
        {"bad fractional mode", [](AxisRow& r) { r.fractional_mode = "8ths"; },
         "Invalid fractional mode: 8ths"},
        {"units before precision",
         [](AxisRow& r) {
             // Both units and precision are bad, but only the units message comes back, so units
             // are checked before precision.
             r.units = "yd";
             r.precision = "0dp";
         },
         "Invalid units: yd"},
        {"infinite offset", [](AxisRow& r) { r.linear_offset = kInf; },
         "invalid type: null, expected f64"},
        {"NaN axial scale", [](AxisRow& r) { r.axial_scale = kNaN; },
         "invalid type: null, expected f64"},
        {"configuration before texts",
         [](AxisRow& r) {
             // A non-finite configuration value wins over the bad units set next, so the numeric
             // configuration is checked before any text column; every such value gives the same
             // message, whichever field holds it.
             r.axial_datum_preset = -kInf;
             r.units = "yd";
         },
         "invalid type: null, expected f64"},
        {"infinite pivot distance", [](AxisRow& r) { r.axial_angle_gage_pivot_distance = kInf; },
         ""},
    };
    // ASSERT_FALSE ends the whole test on an unexpected success, so error() is never read from a
    // result that holds a value.
    for (const auto& c : cases) {
        AxisRow row = seed_row();
        c.edit(row);
        auto axis = axis_from_row(row);
        if (c.error.empty()) {
            EXPECT_TRUE(axis.has_value()) << c.name << ": " << axis.error();
        } else {
            ASSERT_FALSE(axis.has_value()) << c.name;
            EXPECT_EQ(axis.error(), c.error) << c.name;
        }
    }
    // An infinite pivot distance is no error: beyond loading, it must come back as no pivot
    // distance at all.
    AxisRow infinite_pivot = seed_row();
    infinite_pivot.axial_angle_gage_pivot_distance = kInf;
    EXPECT_EQ(axis_from_row(infinite_pivot)->axial_config.angle_gage_pivot_distance, std::nullopt);
    // The feet case must also map to the Feet enumerator, not just load.
    AxisRow feet = seed_row();
    feet.units = "ft";
    EXPECT_EQ(axis_from_row(feet)->units, state::Units::Feet);
}

// Starts from the first default axis and changes fields whose stored forms are easy to spot: an
// offset of 0.0254 m must be saved as 25.4 mm, and each enumerator must be saved as its text.
state::RealAxis sample_axis() {
    state::RealAxis axis = state::default_axes()[0];
    axis.name = "Quill";
    axis.linear_config.offset = LengthMM{0.0254};
    axis.units = state::Units::Feet;
    axis.precision = state::Precision::OneDp;
    axis.fractional_mode = state::FractionalMode::SixteenthsSimplified;
    return axis;
}

TEST(SaveAxisParameters, ThirteenValuesInStatementOrder) {
    auto parameters = save_axis_parameters(sample_axis(), 7);
    ASSERT_TRUE(parameters.has_value()) << parameters.error();
    using platform::sql::Value;
    // Lengths go back as millimetres, metres times 1000 (0.09 m gives 90). The fifth value, the
    // linear pivot distance, is NULL for this axis, and the axis index is bound last.
    const SaveAxisParameters expected = {
        Value(std::string("Quill")),
        Value(25.4),
        Value(0.0),
        Value(1.0),
        Value(std::monostate{}),
        Value(0.0),
        Value(0.09 * 1000.0),
        Value(1.0),
        Value(0.08575 * 1000.0),
        Value(std::string("ft")),
        Value(std::string("1dp")),
        Value(std::string("16ths_simplified")),
        Value(std::int64_t{7}),
    };
    EXPECT_EQ(*parameters, expected);
}

// Each case edits a fresh sample axis and saves it under the given index. The index is checked
// before any value, linear fields before axial, and each message names the first refused field.
// 1e306 m is finite, but times 1000 it is 1e309 mm, past the largest double, so it is refused
// after conversion.
TEST(SaveAxisParameters, RefusesWhatCannotBeStored) {
    struct Case {
        const char* name;
        void (*edit)(state::RealAxis&);
        std::uint64_t index;
        std::string error;  // empty: saved
    };
    const Case cases[] = {
        {"index 8", [](state::RealAxis&) {}, 8, "Axis index must be between 0 and 7"},
        {"index 9 before a bad value",
         [](state::RealAxis& a) { a.linear_config.scale = RatioCoefficient{kNaN}; }, 9,
         "Axis index must be between 0 and 7"},
        {"NaN linear scale",
         [](state::RealAxis& a) { a.linear_config.scale = RatioCoefficient{kNaN}; }, 0,
         "Invalid linear scale"},
        {"infinite linear offset",
         [](state::RealAxis& a) { a.linear_config.offset = LengthMM{kInf}; }, 0,
         "Invalid linear offset"},
        {"offset overflowing in millimetres",
         [](state::RealAxis& a) { a.linear_config.datum_preset = LengthMM{1e306}; }, 0,
         "Invalid linear datum_preset"},
        {"infinite axial offset",
         [](state::RealAxis& a) { a.axial_config.offset = LengthMM{-kInf}; }, 3,
         "Invalid axial offset"},
        {"NaN axial preset",
         [](state::RealAxis& a) { a.axial_config.datum_preset = LengthMM{kNaN}; }, 3,
         "Invalid axial datum_preset"},
        {"infinite axial scale",
         [](state::RealAxis& a) { a.axial_config.scale = RatioCoefficient{kInf}; }, 3,
         "Invalid axial scale"},
        {"linear fault before axial",
         [](state::RealAxis& a) {
             // Both scales are infinite, yet the linear message is the one reported.
             a.axial_config.scale = RatioCoefficient{kInf};
             a.linear_config.scale = RatioCoefficient{kInf};
         },
         3, "Invalid linear scale"},
        {"infinite pivot distance is stored as NULL",
         [](state::RealAxis& a) { a.linear_config.angle_gage_pivot_distance = LengthMM{kInf}; }, 0,
         ""},
    };
    // On success the fifth parameter, the linear pivot distance, must be NULL: for the
    // infinite-pivot case this shows infinity is stored as NULL rather than refused.
    for (const auto& c : cases) {
        state::RealAxis axis = sample_axis();
        c.edit(axis);
        auto parameters = save_axis_parameters(axis, c.index);
        if (c.error.empty()) {
            ASSERT_TRUE(parameters.has_value()) << c.name << ": " << parameters.error();
            EXPECT_EQ((*parameters)[4], platform::sql::Value(std::monostate{})) << c.name;
        } else {
            ASSERT_FALSE(parameters.has_value()) << c.name;
            EXPECT_EQ(parameters.error(), c.error) << c.name;
        }
    }
}

}  // namespace
}  // namespace scalvue::persistence
