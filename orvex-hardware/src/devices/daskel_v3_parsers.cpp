/*
 * Turns the multiplexer's trimmed reply lines into setting values for the query and reply
 * machinery. Each parser passes a shared matcher the reply heads it accepts, a value table or
 * count, and its error text. parse_axis_status shows the ParseResult convention in full: a line
 * without its head is not this reply and gives an empty optional, while a line with the head but
 * an unreadable value is an error. The axis parsers share one AxisReplyTexts shape through
 * axis_texts.
 */
#include "orvex_hardware/devices/daskel_v3_parsers.hpp"

#include <array>
#include <optional>

#include "reply_matching.hpp"
#include "reply_texts.hpp"

namespace orvex_hardware::devices::daskel_v3 {

namespace rt = reply_texts;

namespace {

// Every axis reply shares the same axis character and index error; only the value error differs
// from one setting to the next.
constexpr AxisReplyTexts axis_texts(const char* value_error) {
    return AxisReplyTexts{'3', "Invalid axis index", value_error};
}

// These two value tables are defined locally, while every other parser takes its table from
// reply_texts.
constexpr std::array<ValueText<ReportedUnits>, 2> kUnitsTexts{{
    {"in MM", ReportedUnits::Millimeters},
    {"in Inches", ReportedUnits::Inches},
}};

// Sensitivity values arrive with a trailing dot, so the reply text "2." maps to Sensitivity2.
constexpr std::array<ValueText<EncoderSensitivity>, 4> kEncoderSensitivityTexts{{
    {"0.", EncoderSensitivity::Sensitivity0},
    {"1.", EncoderSensitivity::Sensitivity1},
    {"2.", EncoderSensitivity::Sensitivity2},
    {"3.", EncoderSensitivity::Sensitivity3},
}};

}  // namespace

ParseResult<EchoMode> parse_echo_mode(std::string_view line) {
    return parse_setting_reply(line, {rt::kEchoModeIs, rt::kEchoModeNow}, rt::kEchoMode,
                               "Invalid echo mode");
}

ParseResult<OutputMode> parse_output_mode(std::string_view line) {
    return parse_setting_reply(line, {rt::kOutputModeIs, rt::kOutputModeNow}, rt::kOutputMode,
                               "Invalid Output Mode");
}

ParseResult<Delimiter> parse_delimiter(std::string_view line) {
    return parse_setting_reply(line, {rt::kDelimiterIs, rt::kDelimiterNow}, rt::kDelimiter,
                               "Invalid Delimiter");
}

ParseResult<SerialRecordMarker> parse_record_marker(std::string_view line) {
    return parse_setting_reply(line, {rt::kRecordMarkerNow, rt::kRecordMarkerIs}, rt::kRecordMarker,
                               "Invalid Serial Record Marker Mode");
}

ParseResult<Terminator> parse_terminator(std::string_view line) {
    return parse_setting_reply(line, {rt::kTerminatorIs, rt::kTerminatorNow}, rt::kTerminator,
                               "Invalid Terminator Mode");
}

ParseResult<AxisValue<ReportedUnits>> parse_units(std::string_view line) {
    return parse_axis_reply(line, {rt::kUnitsIsWide, rt::kUnitsIs}, kUnitsTexts,
                            axis_texts("Invalid Units Reported"));
}

ParseResult<AxisValue<ScaleDirection>> parse_scale_direction(std::string_view line) {
    return parse_axis_reply(line, {rt::kScaleDirectionIs}, rt::kScaleDirection,
                            axis_texts("Invalid Scale Direction Mode"));
}

ParseResult<AxisValue<LongScaleUsage>> parse_long_scale_usage(std::string_view line) {
    return parse_axis_reply(line, {rt::kLongAbsScaleIs}, rt::kLongScaleUsage,
                            axis_texts("Invalid Long Scale Usage"));
}

ParseResult<AxisValue<double>> parse_linear_multiplier(std::string_view line) {
    // The multiplier has its own matcher, which takes a number where the other parsers take a
    // value table.
    return parse_multiplier_reply(line, {rt::kMultiplierIs, rt::kMultiplierNow}, 38,
                                  axis_texts("Invalid Linear Multiplier"));
}

ParseResult<AxisValue<DisplayResolution>> parse_display_resolution(std::string_view line) {
    return parse_axis_reply(line, {rt::kDisplayResolutionIs}, rt::kDisplayResolution,
                            axis_texts("Invalid Display Resolution"));
}

ParseResult<AxisValue<EncoderSensitivity>> parse_encoder_sensitivity(std::string_view line) {
    // This is the only head written here as a literal instead of taken from reply_texts.
    return parse_axis_reply(line, {"Axis # Sensitivity is "}, kEncoderSensitivityTexts,
                            axis_texts("Invalid Encoder Sensitivity Mode"));
}

ParseResult<std::uint8_t> parse_axis_status(std::string_view line) {
    // Without the status head the result is an empty optional, so a query consumes the line and
    // keeps reading instead of failing.
    if (!line.starts_with(rt::kStatusHead)) {
        return std::optional<std::uint8_t>{};
    }
    // Only the one byte after the head is read. "<head>7" gives 7, and "<head>12" gives 1 with the
    // rest ignored.
    if (line.size() == rt::kStatusHead.size()) {
        return platform::err(parse_error("Invalid u8 in axis status"));
    }
    const auto byte = static_cast<unsigned char>(line[rt::kStatusHead.size()]);
    // A byte with its top bit set is checked before the digit test, so it gets its own message
    // instead of the plain non-digit one.
    if (byte >= 0x80) {
        return platform::err(parse_error("Invalid UTF-8 in axis status"));
    }
    if (byte < '0' || byte > '9') {
        return platform::err(parse_error("Invalid u8 in axis status"));
    }
    return std::optional<std::uint8_t>{static_cast<std::uint8_t>(byte - '0')};
}

}  // namespace orvex_hardware::devices::daskel_v3
