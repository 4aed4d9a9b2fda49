#pragma once

// Reply parsers of the Daskel V3 multiplexer: the receiver's forms with axes 1 to 3, their own
// error texts and a few narrower prefixes.

#include <cstdint>
#include <string_view>

#include "orvex_hardware/devices/daskel_v3_types.hpp"
#include "orvex_hardware/devices/reply.hpp"

namespace orvex_hardware::devices::daskel_v3 {

ParseResult<EchoMode> parse_echo_mode(std::string_view line);
ParseResult<OutputMode> parse_output_mode(std::string_view line);
ParseResult<Delimiter> parse_delimiter(std::string_view line);
ParseResult<SerialRecordMarker> parse_record_marker(std::string_view line);
ParseResult<Terminator> parse_terminator(std::string_view line);
ParseResult<AxisValue<ReportedUnits>> parse_units(std::string_view line);
ParseResult<AxisValue<ScaleDirection>> parse_scale_direction(std::string_view line);
ParseResult<AxisValue<LongScaleUsage>> parse_long_scale_usage(std::string_view line);
ParseResult<AxisValue<double>> parse_linear_multiplier(std::string_view line);
ParseResult<AxisValue<DisplayResolution>> parse_display_resolution(std::string_view line);
ParseResult<AxisValue<EncoderSensitivity>> parse_encoder_sensitivity(std::string_view line);
// The status value 0 to 9.
ParseResult<std::uint8_t> parse_axis_status(std::string_view line);

}  // namespace orvex_hardware::devices::daskel_v3
