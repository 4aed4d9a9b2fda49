/*
 * Checks the exact JSON text of each change payload and the names and order of the change event
 * table. Top-level keys are snake_case, while nested library forms keep their own camelCase keys
 * and type tags. Absent optionals and NaN both become null. Lengths held in metres are shown in
 * millimetres, and angles held in radians are shown in degrees.
 */
#include "events/payloads.hpp"
#include "platform/shell/json_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <string_view>

namespace {

using namespace scalvue::events;
using nlohmann::ordered_json;
using orvex_hardware::DevicePort;
using orvex_hardware::SerialBaudRate;
using orvex_hardware::corrections::AngleDegrees;
using orvex_hardware::corrections::LengthMM;
using orvex_hardware::corrections::LinearAxisConfiguration;
using orvex_hardware::corrections::RatioCoefficient;
using scalvue::state::AxisStatus;
using scalvue::state::FractionalMode;
using scalvue::state::Precision;
using scalvue::state::Units;

// Serialises through ordered_json, so keys keep the order the serialiser writes them in and the
// whole string can be compared exactly.
template <class P>
std::string text(const P& payload) {
    return platform::shell::to_json_text(ordered_json(payload));
}

TEST(Payloads, JsonKeysAreSnakeCaseWithNestedFormsUnchanged) {
    // Expected in nested form as offset 1.5 (0.0015 m), datumPreset 0.0, scale 1.0 and a null
    // pivot distance. Whole values are still written with a decimal point.
    const LinearAxisConfiguration offset_1_5{LengthMM{0.0015}, LengthMM{0.0}, RatioCoefficient{1.0},
                                             std::nullopt};
    EXPECT_EQ(text(DefaultPortChanged{"COM3"}), R"({"port":"COM3"})");
    EXPECT_EQ(text(DefaultPortChanged{std::nullopt}), R"({"port":null})");
    // The nested port keeps its own tag "rilvaneV4" and camelCase keys, and the baud rate appears
    // as "b9600".
    EXPECT_EQ(
        text(ConnectedPortChanged{DevicePort::rilvane_v4("COM3", SerialBaudRate::B9600, "2.10")}),
        R"({"port":{"type":"rilvaneV4","comPort":"COM3","baudRate":"b9600","fwVersion":"2.10"}})");
    EXPECT_EQ(text(ConnectedPortChanged{std::nullopt}), R"({"port":null})");
    EXPECT_EQ(text(AxisNameChanged{2, "X"}), R"({"axis":2,"name":"X"})");
    EXPECT_EQ(text(AxisLinearConfigChanged{1, offset_1_5}),
              R"({"axis":1,"linear_config":{"offset":1.5,"datumPreset":0.0,"scale":1.0,)"
              R"("angleGagePivotDistance":null}})");
    // The expected text shows what angle_gage_default yields: datumPreset 90.0 and
    // angleGagePivotDistance 85.75, with offset 0.0 and scale 1.0.
    EXPECT_EQ(text(AxisAxialConfigChanged{0, LinearAxisConfiguration::angle_gage_default()}),
              R"({"axis":0,"axial_config":{"offset":0.0,"datumPreset":90.0,"scale":1.0,)"
              R"("angleGagePivotDistance":85.75}})");
    EXPECT_EQ(text(AxisUnitsChanged{3, Units::Degrees}), R"({"axis":3,"units":"degrees"})");
    // Enumerators map to short strings rather than their C++ names, for example TwoDp to "2dp" and
    // Degrees to "degrees".
    EXPECT_EQ(text(AxisPrecisionChanged{4, Precision::TwoDp}), R"({"axis":4,"precision":"2dp"})");
    EXPECT_EQ(text(AxisFractionalModeChanged{5, FractionalMode::SixteenthsSimplified}),
              R"({"axis":5,"fractional_mode":"16ths_simplified"})");
    // AxisStatus alternatives carry a "type" tag. The three flags of Detailed map in order to
    // connected, faulted and low_battery.
    EXPECT_EQ(text(AxisStatusChanged{6, AxisStatus::Detailed{true, true, false}}),
              R"({"axis":6,"status":{"type":"detailed","connected":true,"faulted":true,)"
              R"("low_battery":false}})");
    // An alternative without fields is written as its tag alone.
    EXPECT_EQ(text(AxisStatusChanged{0, AxisStatus::None{}}),
              R"({"axis":0,"status":{"type":"none"}})");
    // AxisChanged joins every per-axis field into one object. It uses linear_config as its key,
    // with Inches written as "in" and ThirtySeconds as "32nds".
    EXPECT_EQ(text(AxisChanged{7, "Z", offset_1_5, Units::Inches, Precision::ThreeDp,
                               FractionalMode::ThirtySeconds, AxisStatus::Connected{false}}),
              R"({"axis":7,"name":"Z","linear_config":{"offset":1.5,"datumPreset":0.0,)"
              R"("scale":1.0,"angleGagePivotDistance":null},"units":"in","precision":"3dp",)"
              R"("fractional_mode":"32nds","status":{"type":"connected","connected":false}})");
    EXPECT_EQ(text(NumberAxesShownChanged{3}), R"({"number_axes_shown":3})");
}

TEST(Payloads, PositionsInMillimetresAndDegreesOrNull) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 0.0254 m is shown as 25.4 mm.
    EXPECT_EQ(text(AxisPositionChanged{7, LengthMM{0.0254}, std::nullopt}),
              R"({"axis":7,"linear":25.4,"angular":null})");
    // π/2 radians is shown as 90.0 degrees.
    EXPECT_EQ(text(AxisPositionChanged{0, std::nullopt, AngleDegrees{std::numbers::pi / 2}}),
              R"({"axis":0,"linear":null,"angular":90.0})");
    EXPECT_EQ(text(AxisPositionChanged{1, std::nullopt, std::nullopt}),
              R"({"axis":1,"linear":null,"angular":null})");
    // NaN is written as null, exactly like an absent value, since JSON has no NaN.
    EXPECT_EQ(text(AxisPositionChanged{1, LengthMM{nan}, AngleDegrees{nan}}),
              R"({"axis":1,"linear":null,"angular":null})");
}

TEST(Payloads, EventNamesInRegistrationOrder) {
    const std::string_view expected[] = {
        "default-port-changed",
        "connected-port-changed",
        "axis-name-changed",
        "axis-linear-config-changed",
        "axis-axial-config-changed",
        "axis-units-changed",
        "axis-precision-changed",
        "axis-fractional-mode-changed",
        "axis-status-changed",
        "axis-position-changed",
        "axis-changed",
        "number-axes-shown-changed",
    };
    const auto table = change_event_table();
    // The assertion stops the test when the sizes differ, so the indexed loop and the lookups at 9
    // and 10 stay in range.
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i].name, expected[i]);
    // Checks that the type bound to each name is the matching payload. This separates
    // axis-position-changed from axis-changed next to it.
    EXPECT_EQ(table[9].type, std::type_index(typeid(AxisPositionChanged)));
    EXPECT_EQ(table[10].type, std::type_index(typeid(AxisChanged)));
}

}  // namespace
