#pragma once

// Reply parsers of the Rilvane V4 RF receiver. Each looks at one line trimmed of ASCII
// whitespace and compares bytes exactly.

#include <cstdint>
#include <string_view>

#include "orvex_hardware/devices/reply.hpp"
#include "orvex_hardware/devices/rilvane_v4_types.hpp"

namespace orvex_hardware::devices::rilvane_v4 {

struct KeyboardDelimiterReply {
    std::uint8_t axis_index;
    std::uint8_t slot_index;
    KeyboardDelimiter value;
    friend bool operator==(const KeyboardDelimiterReply&, const KeyboardDelimiterReply&) = default;
};

Reply<EchoMode> parse_echo_mode(std::string_view line);
Reply<OutputMode> parse_output_mode(std::string_view line);
Reply<KeyboardOutputMode> parse_keyboard_output_mode(std::string_view line);
Reply<Delimiter> parse_delimiter(std::string_view line);
Reply<SerialRecordMarker> parse_record_marker(std::string_view line);
Reply<Terminator> parse_terminator(std::string_view line);
Reply<AxisValue<ReportedUnits>> parse_units(std::string_view line);
Reply<AxisValue<ScaleDirection>> parse_scale_direction(std::string_view line);
Reply<AxisValue<LongScaleUsage>> parse_long_scale_usage(std::string_view line);
Reply<AxisValue<OutputPort>> parse_output_port(std::string_view line);
Reply<AxisValue<double>> parse_linear_multiplier(std::string_view line);
Reply<AxisValue<DisplayResolution>> parse_display_resolution(std::string_view line);
Reply<KeyboardDelimiterReply> parse_keyboard_delimiter(std::string_view line);
Reply<AxisStatusMasks> parse_axis_status(std::string_view line);

}  // namespace orvex_hardware::devices::rilvane_v4
