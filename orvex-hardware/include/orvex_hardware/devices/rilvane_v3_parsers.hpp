#pragma once

// Reply parsers of the Rilvane V3 RF receiver: its value texts mostly lack the closing period
// of the V4 forms, and its error texts are its own.

#include <cstdint>
#include <string_view>

#include "orvex_hardware/devices/reply.hpp"
#include "orvex_hardware/devices/rilvane_v3_types.hpp"

namespace orvex_hardware::devices::rilvane_v3 {

ParseResult<OutputMode> parse_output_mode(std::string_view line);
// The delimiter byte.
ParseResult<std::uint8_t> parse_delimiter(std::string_view line);
ParseResult<EchoMode> parse_echo_mode(std::string_view line);
ParseResult<SerialRecordMarker> parse_record_marker(std::string_view line);
ParseResult<Terminator> parse_terminator(std::string_view line);
ParseResult<AssociationMode> parse_association_mode(std::string_view line);
ParseResult<RfChannel> parse_rf_channel(std::string_view line);
ParseResult<AxisValue<ReportedUnits>> parse_units(std::string_view line);
ParseResult<AxisValue<ScaleDirection>> parse_scale_direction(std::string_view line);
ParseResult<AxisValue<LongScaleUsage>> parse_long_scale_usage(std::string_view line);
// A line of the transmitter list: every line of at least seven bytes that begins with "Axis ",
// any byte and a blank.
ParseResult<AxisValue<TransmitterType>> parse_transmitter(std::string_view line);

}  // namespace orvex_hardware::devices::rilvane_v3
