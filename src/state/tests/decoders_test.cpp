/*
 * Tests the JSON decoders that turn command arguments and stored values into axis configurations,
 * settings, texts and integers. Each decoder returns a Decoded value that holds either the result
 * or an error text; the outcome helper folds both into one string, so a table of input and
 * expected pairs can drive each test. Configuration numbers are read as millimetres and stored
 * scaled by 0.001, settings by their stored texts, and integers with range and sign checks. The
 * deserialize_* wrappers look up one key in a command payload and prefix any failure with the key
 * and the command name.
 */
#include "state/decoders.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace scalvue::state;
using nlohmann::json;
using orvex_hardware::corrections::LengthMM;
using orvex_hardware::corrections::LinearAxisConfiguration;
using orvex_hardware::corrections::RatioCoefficient;

// A decoder's outcome in one comparable text: the value's form, or "error: <text>".
template <class T, class Show>
std::string outcome(const Decoded<T>& decoded, Show show) {
    // Decoded is tested for success like an optional, and error() is read only on failure, so both
    // branches give text that compares directly with a case's expected string.
    return decoded ? show(*decoded) : "error: " + decoded.error();
}

// One JSON input text and the exact outcome string it must produce.
struct TextCase {
    const char* input;
    const char* expected;
};

// Prints through the hardware library's debug form, which shows lengths as stored, so 1 mm in the
// input appears as LengthMM(0.001).
std::string show_config(const LinearAxisConfiguration& config) {
    return orvex_hardware::corrections::debug_form(config);
}

// Objects need offset, datumPreset and scale; an unknown key such as unit is ignored, a repeated
// key keeps its last value (scale 2.5), and angleGagePivotDistance may be absent or null. Every
// number is scaled by 0.001, negatives too, so -1.5 becomes -0.0015. Arrays are positional with
// exactly four items: offset, datum, scale, pivot. The error names a missing field in order, so {}
// reports offset and {"offset": 0} reports datumPreset.
TEST(ConfigDecoder, AcceptedAndRejected) {
    const TextCase cases[] = {
        {R"({"offset": 1, "datumPreset": 2, "scale": 1})",
         "LinearAxisConfiguration { offset: LengthMM(0.001), datum_preset: LengthMM(0.002), "
         "scale: RatioCoefficient(1.0), angle_gage_pivot_distance: None }"},
        {R"({"offset": 1, "datumPreset": 2, "scale": 1, "unit": "mm"})",
         "LinearAxisConfiguration { offset: LengthMM(0.001), datum_preset: LengthMM(0.002), "
         "scale: RatioCoefficient(1.0), angle_gage_pivot_distance: None }"},
        {R"({"offset": 0, "datumPreset": 0, "scale": 1, "scale": 2.5})",
         "LinearAxisConfiguration { offset: LengthMM(0.0), datum_preset: LengthMM(0.0), "
         "scale: RatioCoefficient(2.5), angle_gage_pivot_distance: None }"},
        {R"({"offset": -2, "datumPreset": -1.5, "scale": -1, "angleGagePivotDistance": 85.75})",
         "LinearAxisConfiguration { offset: LengthMM(-0.002), datum_preset: LengthMM(-0.0015), "
         "scale: RatioCoefficient(-1.0), angle_gage_pivot_distance: Some(LengthMM(0.08575)) }"},
        {R"({"offset": 0, "datumPreset": 0, "scale": 1, "angleGagePivotDistance": null})",
         "LinearAxisConfiguration { offset: LengthMM(0.0), datum_preset: LengthMM(0.0), "
         "scale: RatioCoefficient(1.0), angle_gage_pivot_distance: None }"},
        {"[0, 90, 1, null]",
         "LinearAxisConfiguration { offset: LengthMM(0.0), datum_preset: LengthMM(0.09), "
         "scale: RatioCoefficient(1.0), angle_gage_pivot_distance: None }"},
        {"[0, 90, 1, 85.75]",
         "LinearAxisConfiguration { offset: LengthMM(0.0), datum_preset: LengthMM(0.09), "
         "scale: RatioCoefficient(1.0), angle_gage_pivot_distance: Some(LengthMM(0.08575)) }"},
        {"{}", "error: missing field `offset`"},
        {R"({"offset": 0})", "error: missing field `datumPreset`"},
        {R"({"offset": 0, "datumPreset": 0, "angleGagePivotDistance": 1})",
         "error: missing field `scale`"},
        {R"({"offset": "1", "datumPreset": 0, "scale": 1})",
         "error: invalid type: string \"1\", expected f64"},
        {R"({"offset": true, "datumPreset": 0, "scale": 1})",
         "error: invalid type: boolean `true`, expected f64"},
        {R"({"offset": null, "datumPreset": 0, "scale": 1})",
         "error: invalid type: null, expected f64"},
        {R"({"offset": 0, "datumPreset": [], "scale": 1})",
         "error: invalid type: sequence, expected f64"},
        {R"({"offset": 0, "datumPreset": 0, "scale": {}})",
         "error: invalid type: map, expected f64"},
        {R"({"offset": 0, "datumPreset": 0, "scale": 1, "angleGagePivotDistance": "85"})",
         "error: invalid type: string \"85\", expected f64"},
        {"[0, 90, 1]",
         "error: invalid length 3, expected struct LinearAxisConfiguration with 4 elements"},
        {"[]", "error: invalid length 0, expected struct LinearAxisConfiguration with 4 elements"},
        {"[0, 90, 1, null, 5]", "error: invalid length 5, expected fewer elements in array"},
        {R"([0, "x", 1, null])", "error: invalid type: string \"x\", expected f64"},
        {R"([0, 90, 1, false])", "error: invalid type: boolean `false`, expected f64"},
        {R"("0, 90, 1, null")",
         "error: invalid type: string \"0, 90, 1, null\", expected struct "
         "LinearAxisConfiguration"},
        {"5", "error: invalid type: integer `5`, expected struct LinearAxisConfiguration"},
        {"-1.5",
         "error: invalid type: floating point `-1.5`, expected struct LinearAxisConfiguration"},
        {"true", "error: invalid type: boolean `true`, expected struct LinearAxisConfiguration"},
        {"null", "error: invalid type: null, expected struct LinearAxisConfiguration"},
    };
    // Each case runs twice, through nlohmann::json and through ordered_json, since the decoder
    // accepts both value types and must give the same outcome for each.
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(decode_linear_config(json::parse(c.input)), show_config), c.expected)
            << c.input;
        // The database path hands over an ordered value; it must decide the same way.
        EXPECT_EQ(
            outcome(decode_linear_config(nlohmann::ordered_json::parse(c.input)), show_config),
            c.expected)
            << c.input;
    }
}

// JSON text has no spelling for infinity or NaN, so these values are built in memory; the decoder
// rejects them with an invalid value message, distinct from the invalid type message it gives for
// null.
TEST(ConfigDecoder, RefusesNonFiniteValuesBuiltInMemory) {
    const double inf = std::numeric_limits<double>::infinity();
    json config = {{"offset", 0.0}, {"datumPreset", inf}, {"scale", 1.0}};
    EXPECT_EQ(outcome(decode_linear_config(config), show_config),
              "error: invalid value: floating point `inf`, expected a finite f64");
    // The finiteness check also covers the array form: a NaN in the scale slot fails.
    config = json::array({0.0, 0.0, std::numeric_limits<double>::quiet_NaN(), nullptr});
    EXPECT_EQ(outcome(decode_linear_config(config), show_config),
              "error: invalid value: floating point `NaN`, expected a finite f64");
}

// Adapts debug_form to the one-argument callable that outcome expects; as a template, one
// definition serves Units, Precision and FractionalMode.
template <AxisSetting E>
std::string show_setting(E value) {
    return debug_form(value);
}

// A setting comes either as its text or as a map with exactly one key whose value is null; the key
// is matched like the string, so {"mm": null} is Millimeters. A non-null map value is a type
// error, an empty or multi-key map is the wrong shape, and any other JSON type is neither string
// nor map. Each unknown-variant message lists every accepted text.
TEST(SettingDecoders, TextsObjectsAndErrors) {
    const TextCase units[] = {
        {R"("in")", "Inches"},
        {R"("ft")", "Feet"},
        {R"("mm")", "Millimeters"},
        {R"("degrees")", "Degrees"},
        {R"({"mm": null})", "Millimeters"},
        {R"("MM")", "error: unknown variant `MM`, expected one of `in`, `ft`, `mm`, `degrees`"},
        {R"("metres")",
         "error: unknown variant `metres`, expected one of `in`, `ft`, `mm`, `degrees`"},
        {R"("")", "error: unknown variant ``, expected one of `in`, `ft`, `mm`, `degrees`"},
        {R"({"cm": null})",
         "error: unknown variant `cm`, expected one of `in`, `ft`, `mm`, `degrees`"},
        {R"({"mm": 1})", "error: invalid type: integer `1`, expected unit"},
        {R"({"mm": "x"})", "error: invalid type: string \"x\", expected unit"},
        {"{}", "error: invalid value: map, expected map with a single key"},
        {R"({"mm": null, "in": null})",
         "error: invalid value: map, expected map with a single key"},
        {"2", "error: invalid type: integer `2`, expected string or map"},
        {"-2", "error: invalid type: integer `-2`, expected string or map"},
        {"null", "error: invalid type: null, expected string or map"},
        {R"(["mm"])", "error: invalid type: sequence, expected string or map"},
    };
    for (const auto& c : units) {
        EXPECT_EQ(outcome(decode_units(json::parse(c.input)), show_setting<Units>), c.expected)
            << c.input;
    }

    // Only 1dp to 3dp exist, and a bare number is not read as a count of decimal places.
    const TextCase precisions[] = {
        {R"("1dp")", "OneDp"},
        {R"("2dp")", "TwoDp"},
        {R"("3dp")", "ThreeDp"},
        {R"("4dp")", "error: unknown variant `4dp`, expected one of `1dp`, `2dp`, `3dp`"},
        {"3", "error: invalid type: integer `3`, expected string or map"},
    };
    for (const auto& c : precisions) {
        EXPECT_EQ(outcome(decode_precision(json::parse(c.input)), show_setting<Precision>),
                  c.expected)
            << c.input;
    }

    // Mode texts use digits; the spelled-out "sixteenths" is an unknown variant.
    const TextCase modes[] = {
        {R"("decimal")", "Decimal"},
        {R"("16ths")", "Sixteenths"},
        {R"("16ths_simplified")", "SixteenthsSimplified"},
        {R"("32nds")", "ThirtySeconds"},
        {R"("64ths")", "SixtyFourths"},
        {R"("sixteenths")",
         "error: unknown variant `sixteenths`, expected one of `decimal`, `16ths`, "
         "`16ths_simplified`, `32nds`, `64ths`"},
        {"false", "error: invalid type: boolean `false`, expected string or map"},
    };
    for (const auto& c : modes) {
        EXPECT_EQ(
            outcome(decode_fractional_mode(json::parse(c.input)), show_setting<FractionalMode>),
            c.expected)
            << c.input;
    }
}

TEST(TextDecoder, AnyStringElseTypeError) {
    const auto show = [](const std::string& text) { return "text: " + text; };
    const TextCase cases[] = {
        {R"("X")", "text: X"},
        {R"("")", "text: "},
        {R"("Tisch \u00e4")", "text: Tisch \xc3\xa4"},
        {"5", "error: invalid type: integer `5`, expected a string"},
        {"null", "error: invalid type: null, expected a string"},
        {"{}", "error: invalid type: map, expected a string"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(decode_text(json::parse(c.input)), show), c.expected) << c.input;
    }
}

// Integers must be JSON integers in the target range: a number with a fraction or an exponent is a
// type error even when its value is whole (2.0, 1e2 as 100.0), while a negative or too-large
// integer is a value error.
TEST(IntegerDecoders, RangeSignAndFraction) {
    const auto show = [](auto number) { return std::to_string(number); };
    // 18446744073709551615 is the largest 64-bit unsigned value; one more fits no integer type of
    // the parser and is read as a float, so it fails as a type error that shows
    // 1.8446744073709552e19. "-0" is accepted as 0.
    const TextCase usize[] = {
        {"0", "0"},
        {"9", "9"},
        {"-0", "0"},
        {"18446744073709551615", "18446744073709551615"},
        {"18446744073709551616",
         "error: invalid type: floating point `1.8446744073709552e19`, expected usize"},
        {"-1", "error: invalid value: integer `-1`, expected usize"},
        {"1.5", "error: invalid type: floating point `1.5`, expected usize"},
        {"2.0", "error: invalid type: floating point `2.0`, expected usize"},
        {"1e2", "error: invalid type: floating point `100.0`, expected usize"},
        {R"("3")", "error: invalid type: string \"3\", expected usize"},
        {"null", "error: invalid type: null, expected usize"},
        {"true", "error: invalid type: boolean `true`, expected usize"},
    };
    for (const auto& c : usize) {
        EXPECT_EQ(outcome(decode_usize(json::parse(c.input)), show), c.expected) << c.input;
    }

    // u8 takes 0 to 255; 256 and 300 fail as value errors, not type errors.
    const TextCase u8[] = {
        {"0", "0"},
        {"255", "255"},
        {"256", "error: invalid value: integer `256`, expected u8"},
        {"300", "error: invalid value: integer `300`, expected u8"},
        {"-1", "error: invalid value: integer `-1`, expected u8"},
        {"8.5", "error: invalid type: floating point `8.5`, expected u8"},
    };
    for (const auto& c : u8) {
        EXPECT_EQ(outcome(decode_u8(json::parse(c.input)), show), c.expected) << c.input;
    }

    // u32 tops out at 4294967295; the next integer and any negative fail as value errors.
    const TextCase u32[] = {
        {"4294967295", "4294967295"},
        {"4294967296", "error: invalid value: integer `4294967296`, expected u32"},
        {"-7", "error: invalid value: integer `-7`, expected u32"},
    };
    for (const auto& c : u32) {
        EXPECT_EQ(outcome(decode_u32(json::parse(c.input)), show), c.expected) << c.input;
    }

    // Values built in memory are signed even when positive.
    EXPECT_EQ(outcome(decode_u8(json(std::int64_t{7})), show), "7");
    // A signed value built in memory fails with the same message as the parsed -1 does.
    EXPECT_EQ(outcome(decode_u8(json(std::int64_t{-7})), show),
              "error: invalid value: integer `-7`, expected u8");
}

// The payload holds both axisIndex and axis_index, so lookup must use the exact key: a payload
// with only axis_index fails for axisIndex. Every failure is wrapped as invalid args `key` for
// command `name`:, followed by either a lookup message or the decoder's own text.
TEST(ArgumentFrame, KeyLookupAndDecoderMessagesAreWrapped) {
    const json payload = json::parse(
        R"({"axisIndex": 2, "name": "X", "units": "metres", "axis_index": 3,
            "linearConfig": {"offset": 1.5, "datumPreset": 0}})");

    // The text argument helper looks up the key and runs the text decoder on its value.
    const auto name = deserialize_text_argument(payload, "update_axis_name", "name");
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "X");

    // The generic form takes the decoder as its last argument, here decode_usize for a
    // non-negative index.
    const auto index = deserialize_argument(payload, "update_axis_name", "axisIndex", decode_usize);
    ASSERT_TRUE(index);
    EXPECT_EQ(*index, 2u);

    const json wrong_key = json::parse(R"({"axis_index": 2, "name": "X"})");
    EXPECT_EQ(deserialize_argument(wrong_key, "datum_axis", "axisIndex", decode_usize).error(),
              "invalid args `axisIndex` for command `datum_axis`: command datum_axis missing "
              "required key axisIndex");
    // An array payload has no keys, so the key is reported as missing rather than the payload as
    // the wrong type.
    EXPECT_EQ(deserialize_text_argument(json::array(), "update_axis_name", "name").error(),
              "invalid args `name` for command `update_axis_name`: command update_axis_name "
              "missing required key name");
    // A binary payload gets its own message, which names the key.
    EXPECT_EQ(deserialize_text_argument(json::binary({1, 2}), "update_axis_name", "name").error(),
              "invalid args `name` for command `update_axis_name`: command update_axis_name "
              "expected a value for key name but the IPC call used a bytes payload");
    // A decoder failure keeps its full text after the prefix, here the unknown variant list.
    EXPECT_EQ(deserialize_units(payload, "update_axis_units", "units").error(),
              "invalid args `units` for command `update_axis_units`: unknown variant `metres`, "
              "expected one of `in`, `ft`, `mm`, `degrees`");
    // linearConfig is present but lacks scale, so the error text comes from the nested config
    // decoder.
    EXPECT_EQ(
        deserialize_linear_config_argument(payload, "update_axis_linear_config", "linearConfig")
            .error(),
        "invalid args `linearConfig` for command `update_axis_linear_config`: missing field "
        "`scale`");
    // precision is absent from this payload, so this is a missing-key failure rather than a decode
    // error.
    EXPECT_EQ(deserialize_precision(payload, "update_axis_precision", "precision").error(),
              "invalid args `precision` for command `update_axis_precision`: command "
              "update_axis_precision missing required key precision");
    EXPECT_EQ(deserialize_fractional_mode(json::parse(R"({"fractionalMode": 16})"),
                                          "update_axis_fractional_mode", "fractionalMode")
                  .error(),
              "invalid args `fractionalMode` for command `update_axis_fractional_mode`: invalid "
              "type: integer `16`, expected string or map");
}

}  // namespace
