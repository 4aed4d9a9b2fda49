/*
 * Pins the exact JSON that the state layer writes for axes, statuses, setting enums, device ports
 * and linear configurations. Values are built as ordered_json, so keys keep insertion order, and
 * to_json_text prints them compactly; each expected string therefore fixes both key order and
 * number spelling. Lengths and angles are held in metres and radians but written in millimetres
 * and degrees, and any value that is not finite after that conversion is written as null. Some
 * tests feed the written form back into decode_linear_config to show what survives a round trip.
 */
#include "state/json_forms.hpp"
#include "platform/shell/json_text.hpp"
#include "state/decoders.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using namespace scalvue::state;
using nlohmann::ordered_json;
using orvex_hardware::DevicePort;
using orvex_hardware::SerialBaudRate;
using orvex_hardware::corrections::AngleDegrees;
using orvex_hardware::corrections::LengthMM;
using orvex_hardware::corrections::LinearAxisConfiguration;
using orvex_hardware::corrections::RatioCoefficient;
using platform::shell::to_json_text;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// For a default axis, the axial config shows the stored 0.09 and 0.08575 as 90.0 and 85.75, the
// status is an object tagged by type, and last_raw_position has no key.
TEST(AxisJson, DefaultAxisGolden) {
    EXPECT_EQ(
        to_json_text(axis_to_json(default_axes()[0])),
        R"({"name":"Axis",)"
        R"("linearConfig":{"offset":0.0,"datumPreset":0.0,"scale":1.0,"angleGagePivotDistance":null},)"
        R"("axialConfig":{"offset":0.0,"datumPreset":90.0,"scale":1.0,"angleGagePivotDistance":85.75},)"
        R"("units":"mm","precision":"3dp","fractionalMode":"decimal","status":{"type":"none"},)"
        R"("linearPosition":null,"angularPosition":null})");
}

// The raw reading is set, yet the object still has exactly nine keys, so it is never written; pi/2
// held in radians comes out as 90.0 degrees.
TEST(AxisJson, PositionsInMillimetresAndDegreesAndRawNeverWritten) {
    RealAxis angular = default_axes()[0];
    angular.units = Units::Degrees;
    angular.precision = Precision::OneDp;
    angular.fractional_mode = FractionalMode::SixtyFourths;
    angular.last_raw_position = 0.5;
    angular.angular_position = AngleDegrees{std::numbers::pi / 2};
    const ordered_json json = axis_to_json(angular);
    EXPECT_EQ(to_json_text(json["units"]), R"("degrees")");
    EXPECT_EQ(to_json_text(json["precision"]), R"("1dp")");
    EXPECT_EQ(to_json_text(json["fractionalMode"]), R"("64ths")");
    EXPECT_EQ(to_json_text(json["linearPosition"]), "null");
    EXPECT_EQ(to_json_text(json["angularPosition"]), "90.0");
    EXPECT_EQ(json.size(), 9u);

    RealAxis linear = default_axes()[0];
    linear.linear_position = LengthMM{0.0254};
    // 0.0254 m is written as 25.4 mm.
    EXPECT_EQ(to_json_text(axis_to_json(linear)["linearPosition"]), "25.4");
}

// axes_to_json keeps index order, so the renamed last slot is element 7.
TEST(AxisJson, AllAxesInIndexOrder) {
    Axes axes = default_axes();
    axes[7].name = "last";
    const ordered_json json = axes_to_json(axes);
    ASSERT_EQ(json.size(), 8u);
    EXPECT_EQ(json[7]["name"], "last");
    EXPECT_EQ(json[0]["name"], "Axis");
}

// Statuses carry a type tag: Connected adds its flag, and Detailed adds all three, with
// low_battery in snake case unlike the camelCase keys elsewhere.
TEST(StatusJson, EachVariantGolden) {
    struct Case {
        AxisStatus status;
        const char* json;
    };
    const Case cases[] = {
        {AxisStatus::None{}, R"({"type":"none"})"},
        {AxisStatus::Connected{true}, R"({"type":"connected","connected":true})"},
        {AxisStatus::Connected{false}, R"({"type":"connected","connected":false})"},
        {AxisStatus::Detailed{true, false, true},
         R"({"type":"detailed","connected":true,"faulted":false,"low_battery":true})"},
    };
    for (const auto& c : cases) {
        // ordered_json(c.status) goes through the status's JSON conversion hook; the debug form
        // names the failing case.
        EXPECT_EQ(to_json_text(ordered_json(c.status)), c.json) << debug_form(c.status);
    }
}

// Enums convert through hooks that write the same texts to_text returns, so "ft", "2dp" and
// "16ths" match the stored forms.
TEST(EnumerationJson, ConversionHooksWriteTheTexts) {
    EXPECT_EQ(to_json_text(ordered_json(Units::Feet)), R"("ft")");
    EXPECT_EQ(to_json_text(ordered_json(Precision::TwoDp)), R"("2dp")");
    EXPECT_EQ(to_json_text(ordered_json(FractionalMode::Sixteenths)), R"("16ths")");
}

// Ports are tagged by type in camelCase, and the firmware text is escaped like any JSON string.
TEST(DevicePortJson, EachVariantGolden) {
    struct Case {
        DevicePort port;
        const char* json;
    };
    const Case cases[] = {
        {DevicePort::daskel_v3("/dev/ttyUSB0", SerialBaudRate::B9600, "3.1"),
         R"({"type":"daskelV3","comPort":"/dev/ttyUSB0","baudRate":"b9600","fwVersion":"3.1"})"},
        {DevicePort::rilvane_v3("COM3", SerialBaudRate::B1200, "V3 \"beta\""),
         R"({"type":"rilvaneV3","comPort":"COM3","baudRate":"b1200","fwVersion":"V3 \"beta\""})"},
        {DevicePort::rilvane_v4("/dev/ttyACM1", SerialBaudRate::B115200, "2.10"),
         R"({"type":"rilvaneV4","comPort":"/dev/ttyACM1","baudRate":"b115200","fwVersion":"2.10"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_json_text(device_port_to_json(c.port)), c.json);
    }
}

// Each baud rate is written as b followed by its number.
TEST(DevicePortJson, BaudRateTexts) {
    EXPECT_EQ(baud_rate_text(SerialBaudRate::B1200), "b1200");
    EXPECT_EQ(baud_rate_text(SerialBaudRate::B2400), "b2400");
    EXPECT_EQ(baud_rate_text(SerialBaudRate::B9600), "b9600");
    EXPECT_EQ(baud_rate_text(SerialBaudRate::B19200), "b19200");
    EXPECT_EQ(baud_rate_text(SerialBaudRate::B38400), "b38400");
    EXPECT_EQ(baud_rate_text(SerialBaudRate::B57600), "b57600");
    EXPECT_EQ(baud_rate_text(SerialBaudRate::B115200), "b115200");
}

// A list keeps its order, an empty list writes [], and an absent optional port writes null rather
// than leaving anything out.
TEST(DevicePortJson, ListsAndOptional) {
    const std::vector<DevicePort> ports{
        DevicePort::rilvane_v4("A", SerialBaudRate::B9600, "1"),
        DevicePort::daskel_v3("B", SerialBaudRate::B19200, "2"),
    };
    EXPECT_EQ(to_json_text(device_ports_to_json(ports)),
              R"([{"type":"rilvaneV4","comPort":"A","baudRate":"b9600","fwVersion":"1"},)"
              R"({"type":"daskelV3","comPort":"B","baudRate":"b19200","fwVersion":"2"}])");
    EXPECT_EQ(to_json_text(device_ports_to_json({})), "[]");
    EXPECT_EQ(to_json_text(optional_device_port_to_json(std::nullopt)), "null");
    EXPECT_EQ(to_json_text(optional_device_port_to_json(ports[1])),
              R"({"type":"daskelV3","comPort":"B","baudRate":"b19200","fwVersion":"2"})");
}

// Infinities and NaN become null in every field, the optional pivot and the axis position
// included.
TEST(ConfigJson, NonFiniteValuesAreNull) {
    const LinearAxisConfiguration config{LengthMM{kInfinity}, LengthMM{-kInfinity},
                                         RatioCoefficient{kNaN}, LengthMM{kNaN}};
    EXPECT_EQ(to_json_text(linear_config_to_json(config)),
              R"({"offset":null,"datumPreset":null,"scale":null,"angleGagePivotDistance":null})");

    // Finite in metres, infinite in millimetres: the test comes after the conversion.
    const LinearAxisConfiguration huge{LengthMM{1e306}, LengthMM{0.0}, RatioCoefficient{1.0},
                                       std::nullopt};
    // 1e306 m times 1000 is 1e309, past the largest double of about 1.8e308, so the product is
    // infinite and is written as null.
    EXPECT_EQ(to_json_text(linear_config_to_json(huge)["offset"]), "null");

    RealAxis axis = default_axes()[0];
    axis.linear_position = LengthMM{kNaN};
    EXPECT_EQ(to_json_text(axis_to_json(axis)["linearPosition"]), "null");
}

TEST(ConfigJson, NullBackIntoTheDecoder) {
    // An infinite offset does not survive: it comes back as a type error, nothing half-built.
    const LinearAxisConfiguration infinite{LengthMM{kInfinity}, LengthMM{0.0},
                                           RatioCoefficient{1.0}, std::nullopt};
    // The offset is required, so null fails the whole decode with the same message a JSON null
    // offset gives.
    const auto offset_back = decode_linear_config(linear_config_to_json(infinite));
    ASSERT_FALSE(offset_back);
    EXPECT_EQ(offset_back.error(), "invalid type: null, expected f64");

    // A pivot distance that is not a number comes back as no pivot distance.
    const LinearAxisConfiguration nan_pivot{LengthMM{0.0}, LengthMM{0.09}, RatioCoefficient{1.0},
                                            LengthMM{kNaN}};
    // The pivot is optional and may be null, so a NaN pivot decodes without error as no pivot.
    const auto pivot_back = decode_linear_config(linear_config_to_json(nan_pivot));
    ASSERT_TRUE(pivot_back);
    EXPECT_EQ(pivot_back->angle_gage_pivot_distance, std::nullopt);
}

TEST(ConfigJson, MillimetreRoundTrip) {
    const auto decode_write = [](const char* text) {
        const auto decoded = decode_linear_config(nlohmann::json::parse(text));
        EXPECT_TRUE(decoded) << text;
        return decoded ? to_json_text(linear_config_to_json(*decoded)) : std::string();
    };
    // 1.5 mm in, 1.5 mm out.
    EXPECT_EQ(decode_write(R"({"offset":1.5,"datumPreset":0,"scale":1})"),
              R"({"offset":1.5,"datumPreset":0.0,"scale":1.0,"angleGagePivotDistance":null})");
    // 9 mm goes in as 9 x 0.001 (never 9 / 1000), which is one bit above 0.009 m; out again it
    // shows that bit. The exact text is part of the contract.
    EXPECT_EQ(decode_write(R"([9, 90, 1, 85.75])"),
              R"({"offset":9.000000000000002,"datumPreset":90.0,"scale":1.0,)"
              R"("angleGagePivotDistance":85.75})");
    const auto nine = decode_linear_config(nlohmann::json::parse("[9, 0, 1, null]"));
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->offset.value, 9 * 0.001);
    EXPECT_NE(nine->offset.value, 0.009);
    // Exactly 0.009 m, on the other hand, is written as 9.0: integral values keep ".0".
    const LinearAxisConfiguration exact{LengthMM{0.009}, LengthMM{0.0}, RatioCoefficient{1.0},
                                        std::nullopt};
    EXPECT_EQ(to_json_text(linear_config_to_json(exact)["offset"]), "9.0");
}

// Each number is printed after the metres-to-millimetres multiply, in the shortest form that reads
// back to the same double: 0.1234 times 1000 lands just below 123.4, so all 17 digits appear; 1e-8
// m is plain 0.00001, while 1e-9 m picks up rounding in the product and is written in exponent
// form; 1e16 has no fraction, yet it is written as 1e16 without ".0".
TEST(ConfigJson, ShortestNumberForms) {
    const auto offset_text = [](double metres) {
        const LinearAxisConfiguration config{LengthMM{metres}, LengthMM{0.0}, RatioCoefficient{1.0},
                                             std::nullopt};
        return to_json_text(linear_config_to_json(config)["offset"]);
    };
    EXPECT_EQ(offset_text(0.1234), "123.39999999999999");
    EXPECT_EQ(offset_text(-0.0254), "-25.4");
    EXPECT_EQ(offset_text(1e-8), "0.00001");
    EXPECT_EQ(offset_text(1e-9), "1.0000000000000002e-6");
    EXPECT_EQ(offset_text(1e13), "1e16");
}

}  // namespace
