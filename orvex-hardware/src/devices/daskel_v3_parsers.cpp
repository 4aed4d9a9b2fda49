#include "orvex_hardware/devices/daskel_v3_parsers.hpp"

#include <array>
#include <optional>

#include "reply_matching.hpp"
#include "reply_texts.hpp"

namespace orvex_hardware::devices::daskel_v3 {

namespace rt = reply_texts;

namespace {

constexpr AxisReplyTexts axis_texts(const char* value_error) {
    return AxisReplyTexts{'3', "Invalid axis index", value_error};
}

constexpr std::array<ValueText<ReportedUnits>, 2> units_texts{{
    {"in MM", ReportedUnits::Millimeters},
    {"in Inches", ReportedUnits::Inches},
}};

constexpr std::array<ValueText<EncoderSensitivity>, 4> encoder_sensitivity_texts{{
    {"0.", EncoderSensitivity::Sensitivity0},
    {"1.", EncoderSensitivity::Sensitivity1},
    {"2.", EncoderSensitivity::Sensitivity2},
    {"3.", EncoderSensitivity::Sensitivity3},
}};

}  // namespace

ParseResult<EchoMode> parse_echo_mode(std::string_view line) {
    return parse_setting_reply(line, {rt::echo_mode_is, rt::echo_mode_now}, rt::echo_mode,
                               "Invalid echo mode");
}

ParseResult<OutputMode> parse_output_mode(std::string_view line) {
    return parse_setting_reply(line, {rt::output_mode_is, rt::output_mode_now}, rt::output_mode,
                               "Invalid Output Mode");
}

ParseResult<Delimiter> parse_delimiter(std::string_view line) {
    return parse_setting_reply(line, {rt::delimiter_is, rt::delimiter_now}, rt::delimiter,
                               "Invalid Delimiter");
}

ParseResult<SerialRecordMarker> parse_record_marker(std::string_view line) {
    return parse_setting_reply(line, {rt::record_marker_now, rt::record_marker_is},
                               rt::record_marker, "Invalid Serial Record Marker Mode");
}

ParseResult<Terminator> parse_terminator(std::string_view line) {
    return parse_setting_reply(line, {rt::terminator_is, rt::terminator_now}, rt::terminator,
                               "Invalid Terminator Mode");
}

ParseResult<AxisValue<ReportedUnits>> parse_units(std::string_view line) {
    return parse_axis_reply(line, {rt::units_is_wide, rt::units_is}, units_texts,
                            axis_texts("Invalid Units Reported"));
}

ParseResult<AxisValue<ScaleDirection>> parse_scale_direction(std::string_view line) {
    return parse_axis_reply(line, {rt::scale_direction_is}, rt::scale_direction,
                            axis_texts("Invalid Scale Direction Mode"));
}

ParseResult<AxisValue<LongScaleUsage>> parse_long_scale_usage(std::string_view line) {
    return parse_axis_reply(line, {rt::long_abs_scale_is}, rt::long_scale_usage,
                            axis_texts("Invalid Long Scale Usage"));
}

ParseResult<AxisValue<double>> parse_linear_multiplier(std::string_view line) {
    return parse_multiplier_reply(line, {rt::multiplier_is, rt::multiplier_now}, 38,
                                  axis_texts("Invalid Linear Multiplier"));
}

ParseResult<AxisValue<DisplayResolution>> parse_display_resolution(std::string_view line) {
    return parse_axis_reply(line, {rt::display_resolution_is}, rt::display_resolution,
                            axis_texts("Invalid Display Resolution"));
}

ParseResult<AxisValue<EncoderSensitivity>> parse_encoder_sensitivity(std::string_view line) {
    return parse_axis_reply(line, {"Axis # Sensitivity is "}, encoder_sensitivity_texts,
                            axis_texts("Invalid Encoder Sensitivity Mode"));
}

ParseResult<std::uint8_t> parse_axis_status(std::string_view line) {
    if (!line.starts_with(rt::status_head)) {
        return std::optional<std::uint8_t>{};
    }
    if (line.size() == rt::status_head.size()) {
        return platform::err(parse_error("Invalid u8 in axis status"));
    }
    const auto byte = static_cast<unsigned char>(line[rt::status_head.size()]);
    if (byte >= 0x80) {
        return platform::err(parse_error("Invalid UTF-8 in axis status"));
    }
    if (byte < '0' || byte > '9') {
        return platform::err(parse_error("Invalid u8 in axis status"));
    }
    return std::optional<std::uint8_t>{static_cast<std::uint8_t>(byte - '0')};
}

}  // namespace orvex_hardware::devices::daskel_v3
