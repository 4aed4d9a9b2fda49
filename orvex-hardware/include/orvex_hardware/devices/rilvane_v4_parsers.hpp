/*
 * Declares one parser per reply kind of the Rilvane V4 receiver, each taking a single line.
 * Per-axis parsers wrap their value in AxisValue with a zero-based axis index. A
 * keyboard-delimiter line names one slot of one axis, so it gets its own reply type. A status line
 * decodes into all three AxisStatusMasks at once.
 */
#pragma once

// Reply parsers of the Rilvane V4 RF receiver. Each looks at one line trimmed of ASCII
// whitespace and compares bytes exactly.

#include <cstdint>
#include <string_view>

#include "orvex_hardware/devices/reply.hpp"
#include "orvex_hardware/devices/rilvane_v4_types.hpp"

namespace orvex_hardware::devices::rilvane_v4 {

// A reply carries only one slot. message::AxisSetting instead carries KeyboardDelimiters, which
// holds all three slots of the axis.
struct KeyboardDelimiterReply {
    std::uint8_t axis_index;
    std::uint8_t slot_index;
    KeyboardDelimiter value;
    friend bool operator==(const KeyboardDelimiterReply&, const KeyboardDelimiterReply&) = default;
};

ParseResult<EchoMode> parse_echo_mode(std::string_view line);
ParseResult<OutputMode> parse_output_mode(std::string_view line);
ParseResult<KeyboardOutputMode> parse_keyboard_output_mode(std::string_view line);
ParseResult<Delimiter> parse_delimiter(std::string_view line);
ParseResult<SerialRecordMarker> parse_record_marker(std::string_view line);
ParseResult<Terminator> parse_terminator(std::string_view line);
ParseResult<AxisValue<ReportedUnits>> parse_units(std::string_view line);
ParseResult<AxisValue<ScaleDirection>> parse_scale_direction(std::string_view line);
ParseResult<AxisValue<LongScaleUsage>> parse_long_scale_usage(std::string_view line);
ParseResult<AxisValue<OutputPort>> parse_output_port(std::string_view line);
ParseResult<AxisValue<double>> parse_linear_multiplier(std::string_view line);
ParseResult<AxisValue<DisplayResolution>> parse_display_resolution(std::string_view line);
ParseResult<KeyboardDelimiterReply> parse_keyboard_delimiter(std::string_view line);
// Fills all three masks from a single status line.
ParseResult<AxisStatusMasks> parse_axis_status(std::string_view line);

}  // namespace orvex_hardware::devices::rilvane_v4
