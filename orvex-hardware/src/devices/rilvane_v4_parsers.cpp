/*
 * Parses the version 4 receiver's reply lines into setting values and status masks for
 * rilvane_v4.cpp. Each parser returns an empty optional when the line is not its reply, a parse
 * error when the head matched but the rest did not, and the value otherwise. Most delegate to
 * parse_setting_reply, parse_axis_reply or parse_multiplier_reply with prefixes and value tables,
 * several of them shared from reply_texts; long scale usage, keyboard delimiters and the status
 * line are parsed by hand.
 */
#include "orvex_hardware/devices/rilvane_v4_parsers.hpp"

#include <array>
#include <optional>

#include "reply_matching.hpp"
#include "reply_texts.hpp"

namespace orvex_hardware::devices::rilvane_v4 {

namespace rt = reply_texts;

namespace {

// Shared by axis_texts and the hand-written parsers, so both check axis digits up to '8' and
// report the same index error.
constexpr char kHighestAxisDigit = '8';
constexpr const char* kInvalidAxisIndex = "Invalid axis index";

constexpr AxisReplyTexts axis_texts(const char* value_error) {
    return AxisReplyTexts{kHighestAxisDigit, kInvalidAxisIndex, value_error};
}

constexpr std::array<ValueText<KeyboardOutputMode>, 4> kKeyboardOutputModeTexts{{
    {"0.", KeyboardOutputMode::Mode0},
    {"1.", KeyboardOutputMode::Mode1},
    {"2.", KeyboardOutputMode::Mode2},
    {"3.", KeyboardOutputMode::Mode3},
}};

constexpr std::array<ValueText<ReportedUnits>, 3> kUnitsTexts{{
    {"in MM", ReportedUnits::Millimeters},
    {"in Inches", ReportedUnits::Inches},
    {"by DRO defined", ReportedUnits::DroDefined},
}};

constexpr std::array<ValueText<OutputPort>, 3> kOutputPortTexts{{
    {"Serial and Keyboard.", OutputPort::SerialAndKeyboard},
    {"Serial Only.", OutputPort::SerialOnly},
    {"Keyboard Only.", OutputPort::KeyboardOnly},
}};

// Each text keeps its trailing full stop; a comma delimiter is reported as ",.".
constexpr std::array<ValueText<KeyboardDelimiter>, 9> kKeyboardDelimiterTexts{{
    {"No delimiter.", KeyboardDelimiter::None},
    {"<TAB>.", KeyboardDelimiter::Tab},
    {"<SPACE>.", KeyboardDelimiter::Space},
    {",.", KeyboardDelimiter::Comma},
    {"<ARROW_RIGHT>.", KeyboardDelimiter::ArrowRight},
    {"<ARROW_LEFT>.", KeyboardDelimiter::ArrowLeft},
    {"<ARROW_UP>.", KeyboardDelimiter::ArrowUp},
    {"<ARROW_DOWN>.", KeyboardDelimiter::ArrowDown},
    {"<ENTER>.", KeyboardDelimiter::Enter},
}};

// Upper- and lower-case hex digits are both accepted; any other character gives no value.
std::optional<std::uint8_t> hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<std::uint8_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint8_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<std::uint8_t>(c - 'A' + 10);
    }
    return std::nullopt;
}

// Two hexadecimal digits; a "+" may stand in place of the first.
std::optional<std::uint8_t> hex_byte(std::string_view pair) {
    // The caller must pass at least two characters, and parse_axis_status passes exactly two. The
    // low digit is checked first, so "+A" gives 10 and "3F" gives 3 * 16 + 15 = 63.
    const auto low = hex_value(pair[1]);
    if (!low) {
        return std::nullopt;
    }
    if (pair[0] == '+') {
        return *low;
    }
    const auto high = hex_value(pair[0]);
    if (!high) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*high * 16 + *low);
}

// One two-character hex field of the status line: where it starts and the error text for each way
// it can fail.
struct MaskField {
    std::size_t offset;
    const char* missing;
    const char* not_utf8;
    const char* not_hex;
};

// The fields start 3 bytes apart, so each leaves one unchecked byte after its two digits; their
// order is the order of the AxisStatusMasks arguments.
constexpr std::array<MaskField, 3> kMaskFields{{
    {13, "Status OK byte not present", "Status OK byte not valid UTF-8",
     "Status OK byte not valid hex"},
    {16, "Low battery byte not present", "Low battery byte not valid UTF-8",
     "Low battery byte not valid hex"},
    {19, "Connected byte not present", "Connected byte not valid UTF-8",
     "Connected byte not valid hex"},
}};

}  // namespace

ParseResult<EchoMode> parse_echo_mode(std::string_view line) {
    return parse_setting_reply(line, {rt::kEchoModeIs, rt::kEchoModeNow}, rt::kEchoMode,
                               "Invalid Echo mode");
}

ParseResult<OutputMode> parse_output_mode(std::string_view line) {
    return parse_setting_reply(line, {rt::kOutputModeIs, rt::kOutputModeNow}, rt::kOutputMode,
                               "Invalid Output mode");
}

ParseResult<KeyboardOutputMode> parse_keyboard_output_mode(std::string_view line) {
    // The longer prefix first: it begins with the shorter one.
    return parse_setting_reply(line, {"Keyboard output mode is now ", "Keyboard output mode is "},
                               kKeyboardOutputModeTexts, "Invalid Keyboard output mode");
}

ParseResult<Delimiter> parse_delimiter(std::string_view line) {
    return parse_setting_reply(line, {rt::kDelimiterIs, rt::kDelimiterNow}, rt::kDelimiter,
                               "Invalid Delimiter mode");
}

ParseResult<SerialRecordMarker> parse_record_marker(std::string_view line) {
    return parse_setting_reply(line, {rt::kRecordMarkerNow, rt::kRecordMarkerIs}, rt::kRecordMarker,
                               "Invalid Serial record mode");
}

ParseResult<Terminator> parse_terminator(std::string_view line) {
    return parse_setting_reply(line, {rt::kTerminatorIs, rt::kTerminatorNow}, rt::kTerminator,
                               "Invalid Terminator mode");
}

ParseResult<AxisValue<ReportedUnits>> parse_units(std::string_view line) {
    return parse_axis_reply(line, {rt::kUnitsIsWide, rt::kUnitsIs}, kUnitsTexts,
                            axis_texts("Invalid units reported"));
}

ParseResult<AxisValue<ScaleDirection>> parse_scale_direction(std::string_view line) {
    return parse_axis_reply(line, {rt::kScaleDirectionIs}, rt::kScaleDirection,
                            axis_texts("Invalid scale direction mode"));
}

ParseResult<AxisValue<LongScaleUsage>> parse_long_scale_usage(std::string_view line) {
    using Answer = std::optional<AxisValue<LongScaleUsage>>;
    std::string_view after_head;
    // Two heads are accepted; a line that matches neither is not this reply.
    if (line.starts_with(rt::kLongScaleHead)) {
        after_head = line.substr(rt::kLongScaleHead.size());
    } else if (line.starts_with(rt::kLongAbsScaleHead)) {
        after_head = line.substr(rt::kLongAbsScaleHead.size());
    } else {
        return Answer{};
    }
    // The receiver's own form is recognised by its head alone: a digit without " is " after it
    // is a malformed reply, not another one.
    constexpr std::string_view kIs = " is ";
    // After the head, "2 is X" passes this check with axis '2', while "12 is X" fails it because
    // the second byte does not start " is ", so a two-digit axis number is reported as malformed.
    if (after_head.size() < 1 + kIs.size() || after_head.substr(1, kIs.size()) != kIs) {
        return platform::err(parse_error("Failed to parse long scale usage"));
    }
    // The digit is checked only after the form, so "9 is X" reports an invalid axis index rather
    // than a malformed reply.
    const auto axis = axis_index_of(after_head[0], kHighestAxisDigit);
    if (!axis) {
        return platform::err(parse_error(kInvalidAxisIndex));
    }
    if (auto value = value_of(after_head.substr(1 + kIs.size()), rt::kLongScaleUsage)) {
        return Answer{AxisValue<LongScaleUsage>{*axis, *value}};
    }
    return platform::err(parse_error("Invalid long scale usage"));
}

ParseResult<AxisValue<OutputPort>> parse_output_port(std::string_view line) {
    return parse_axis_reply(line, {"Axis # output port is: "}, kOutputPortTexts,
                            axis_texts("Invalid output ports"));
}

ParseResult<AxisValue<double>> parse_linear_multiplier(std::string_view line) {
    return parse_multiplier_reply(line,
                                  {"Axis # Scaler value is ", "Axis # Scaler value now ",
                                   rt::kMultiplierIs, rt::kMultiplierNow},
                                  27, axis_texts("Invalid linear multiplier"));
}

ParseResult<AxisValue<DisplayResolution>> parse_display_resolution(std::string_view line) {
    return parse_axis_reply(line, {rt::kDisplayResolutionIs}, rt::kDisplayResolution,
                            axis_texts("Invalid display resolution"));
}

ParseResult<KeyboardDelimiterReply> parse_keyboard_delimiter(std::string_view line) {
    using Answer = std::optional<KeyboardDelimiterReply>;
    // Both forms name the axis before the slot, so captured[0] is the axis and captured[1] the
    // slot.
    const auto match = match_first(line, {"Keyboard Delimiter for axis #, index: # is ",
                                          "Axis # Keyboard Delimiter # is now: "});
    if (!match) {
        return Answer{};
    }
    const auto axis = axis_index_of(match->captured[0], kHighestAxisDigit);
    if (!axis) {
        return platform::err(parse_error(kInvalidAxisIndex));
    }
    // Slot digits are limited to '3' rather than the axis limit.
    const auto slot = axis_index_of(match->captured[1], '3');
    if (!slot) {
        return platform::err(parse_error("Invalid keyboard delimiter index"));
    }
    if (auto value = value_of(match->rest, kKeyboardDelimiterTexts)) {
        return Answer{KeyboardDelimiterReply{*axis, *slot, *value}};
    }
    return platform::err(parse_error("Invalid keyboard delimiter"));
}

ParseResult<AxisStatusMasks> parse_axis_status(std::string_view line) {
    // A line without the status head is another reply; once the head matches, any fault in the
    // three fields is an error.
    if (!line.starts_with(rt::kStatusHead)) {
        return std::optional<AxisStatusMasks>{};
    }
    std::array<std::uint8_t, 3> masks{};
    for (std::size_t i = 0; i < kMaskFields.size(); ++i) {
        const MaskField& field = kMaskFields[i];
        // Each field must fit entirely: the one at offset 19 needs at least 21 bytes.
        if (line.size() < field.offset + 2) {
            return platform::err(parse_error(field.missing));
        }
        const std::string_view pair = line.substr(field.offset, 2);
        // The pair is checked as UTF-8 before it is read as hex, so a non-UTF-8 pair gets its own
        // error text.
        if (!string_from_utf8(pair)) {
            return platform::err(parse_error(field.not_utf8));
        }
        const auto value = hex_byte(pair);
        if (!value) {
            return platform::err(parse_error(field.not_hex));
        }
        masks[i] = *value;
    }
    return std::optional<AxisStatusMasks>{AxisStatusMasks{masks[0], masks[1], masks[2]}};
}

}  // namespace orvex_hardware::devices::rilvane_v4
