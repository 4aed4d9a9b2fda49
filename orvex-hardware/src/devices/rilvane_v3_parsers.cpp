/*
 * Turns the receiver's reply lines into setting values for the reader and decoder in
 * rilvane_v3.cpp. Each parser returns an empty optional when the line is not its reply, a parse
 * error when the prefix matched but the value did not, and the value otherwise, as
 * parse_output_mode and parse_delimiter show by hand. Most parsers hand prefixes and a text table
 * to parse_setting_reply or parse_axis_reply; the per-axis ones also get their axis-digit limit
 * and error texts from axis_texts.
 */
#include "orvex_hardware/devices/rilvane_v3_parsers.hpp"

#include <array>
#include <optional>

#include "reply_matching.hpp"
#include "reply_texts.hpp"

namespace orvex_hardware::devices::rilvane_v3 {

namespace rt = reply_texts;

namespace {

// Every per-axis parser shares '8' as the highest axis digit and the same index error text; only
// the value error differs.
constexpr AxisReplyTexts axis_texts(const char* value_error) {
    return AxisReplyTexts{'8', "Invalid Axis Index", value_error};
}

// Both the plain and the full-stop form of each word are accepted, so "on" and "on." both give On.
constexpr std::array<ValueText<EchoMode>, 4> kEchoModeTexts{{
    {"on", EchoMode::On},
    {"on.", EchoMode::On},
    {"off", EchoMode::Off},
    {"off.", EchoMode::Off},
}};

constexpr std::array<ValueText<SerialRecordMarker>, 4> kRecordMarkerTexts{{
    {"on", SerialRecordMarker::On},
    {"on.", SerialRecordMarker::On},
    {"off", SerialRecordMarker::Off},
    {"off.", SerialRecordMarker::Off},
}};

constexpr std::array<ValueText<Terminator>, 6> kTerminatorTexts{{
    {"<CR/LF>", Terminator::CrLf},
    {"<CR>", Terminator::Cr},
    {"<LF/CR>", Terminator::LfCr},
    {"<CR/CR>", Terminator::CrCr},
    {";", Terminator::Semicolon},
    {"*", Terminator::Asterisk},
}};

constexpr std::array<ValueText<AssociationMode>, 2> kAssociationTexts{{
    {"enabled.", AssociationMode::Enabled},
    {"disabled.", AssociationMode::Disabled},
}};

// Channel numbers are read with a trailing full stop, so "7." gives Channel7; the table holds no
// form with the blank that rf_channel_text writes before channel 0.
constexpr std::array<ValueText<RfChannel>, 16> kRfChannelTexts{{
    {"0.", RfChannel::Channel0},
    {"1.", RfChannel::Channel1},
    {"2.", RfChannel::Channel2},
    {"3.", RfChannel::Channel3},
    {"4.", RfChannel::Channel4},
    {"5.", RfChannel::Channel5},
    {"6.", RfChannel::Channel6},
    {"7.", RfChannel::Channel7},
    {"8.", RfChannel::Channel8},
    {"9.", RfChannel::Channel9},
    {"10.", RfChannel::Channel10},
    {"11.", RfChannel::Channel11},
    {"12.", RfChannel::Channel12},
    {"13.", RfChannel::Channel13},
    {"14.", RfChannel::Channel14},
    {"15.", RfChannel::Channel15},
}};

constexpr std::array<ValueText<ReportedUnits>, 3> kUnitsTexts{{
    {"MM.", ReportedUnits::Millimeters},
    {"Inches.", ReportedUnits::Inches},
    {"DRO defined units.", ReportedUnits::DroDefined},
}};

// Unlike the other tables, these digits carry no full stop.
constexpr std::array<ValueText<ScaleDirection>, 2> kScaleDirectionTexts{{
    {"0", ScaleDirection::Direction0},
    {"1", ScaleDirection::Direction1},
}};

constexpr std::array<ValueText<LongScaleUsage>, 2> kLongScaleTexts{{
    {"Enabled", LongScaleUsage::Enabled},
    {"Disabled", LongScaleUsage::Disabled},
}};

// Both encoder types collapse to Encoder; Unprogrammed is the value that makes open skip an axis's
// settings.
constexpr std::array<ValueText<TransmitterType>, 4> kTransmitterTexts{{
    {"unprogrammed", TransmitterType::Unprogrammed},
    {"Encoder Type: 1", TransmitterType::Encoder},
    {"Encoder Type: 2", TransmitterType::Encoder},
    {"SPC Type", TransmitterType::Spc},
}};

}  // namespace

ParseResult<OutputMode> parse_output_mode(std::string_view line) {
    const auto match = match_first(line, {rt::kOutputModeIs, rt::kOutputModeNow});
    if (!match) {
        return std::optional<OutputMode>{};
    }
    // Only the digit counts; the receiver may follow it with anything.
    if (match->rest.empty()) {
        return platform::err(parse_error("Output Mode not present"));
    }
    // Only '0' to '4' are taken, mapped by their offset from '0': a rest of "3 ..." gives
    // OutputMode 3, while "5" or "x" is an error rather than an unknown mode.
    const char digit = match->rest.front();
    if (digit < '0' || digit > '4') {
        return platform::err(parse_error("Invalid Output Mode"));
    }
    return std::optional<OutputMode>{static_cast<OutputMode>(digit - '0')};
}

ParseResult<std::uint8_t> parse_delimiter(std::string_view line) {
    const auto match = match_first(line, {rt::kDelimiterIs, rt::kDelimiterNow});
    if (!match) {
        return std::optional<std::uint8_t>{};
    }
    // An empty rest is an error; the two bracketed names map to TAB (9) and space (32), and any
    // other rest gives its first byte, so ", more" gives ',' (0x2C) and the remaining bytes are
    // dropped.
    const std::string_view value = match->rest;
    if (value.empty()) {
        return platform::err(parse_error("Invalid Delimiter mode"));
    }
    if (value == "<tab>") {
        return std::optional<std::uint8_t>{'\t'};
    }
    if (value == "<space>") {
        return std::optional<std::uint8_t>{' '};
    }
    return std::optional<std::uint8_t>{static_cast<std::uint8_t>(value.front())};
}

ParseResult<EchoMode> parse_echo_mode(std::string_view line) {
    return parse_setting_reply(line, {rt::kEchoModeIs, rt::kEchoModeNow}, kEchoModeTexts,
                               "Invalid Echo mode");
}

ParseResult<SerialRecordMarker> parse_record_marker(std::string_view line) {
    return parse_setting_reply(line, {"Marker Mode = ", "Marker Mode now set to "},
                               kRecordMarkerTexts, "Invalid Record marker mode");
}

ParseResult<Terminator> parse_terminator(std::string_view line) {
    return parse_setting_reply(line, {rt::kTerminatorIs, rt::kTerminatorNow}, kTerminatorTexts,
                               "Invalid Terminator mode");
}

ParseResult<AssociationMode> parse_association_mode(std::string_view line) {
    // Only one prefix is known for this reply, and both values keep their full stop, so a value
    // without one finds no entry in kAssociationTexts.
    return parse_setting_reply(line, {"Associate Transmitters (Learning) is "}, kAssociationTexts,
                               "Association mode invalid");
}

ParseResult<RfChannel> parse_rf_channel(std::string_view line) {
    return parse_setting_reply(line, {"RF channel selection is ", "New RF channel being set to "},
                               kRfChannelTexts, "Invalid Channel Selection");
}

ParseResult<AxisValue<ReportedUnits>> parse_units(std::string_view line) {
    return parse_axis_reply(line, {"Axis # reports position in "}, kUnitsTexts,
                            axis_texts("Invalid Units Reported"));
}

ParseResult<AxisValue<ScaleDirection>> parse_scale_direction(std::string_view line) {
    return parse_axis_reply(line, {rt::kScaleDirectionIs}, kScaleDirectionTexts,
                            axis_texts("Invalid Scale Direction Mode"));
}

ParseResult<AxisValue<LongScaleUsage>> parse_long_scale_usage(std::string_view line) {
    return parse_axis_reply(line, {rt::kLongScaleIs}, kLongScaleTexts,
                            axis_texts("Invalid Long Scale Usage Mode"));
}

ParseResult<AxisValue<TransmitterType>> parse_transmitter(std::string_view line) {
    // The '#' in the prefix marks the axis digit, the same placeholder that
    // parse_keyboard_delimiter in the version 4 parsers reads back as a captured character;
    // read_transmitter_types stores each value at the returned axis index.
    return parse_axis_reply(line, {"Axis # "}, kTransmitterTexts,
                            axis_texts("Invalid Transmitter Type"));
}

}  // namespace orvex_hardware::devices::rilvane_v3
