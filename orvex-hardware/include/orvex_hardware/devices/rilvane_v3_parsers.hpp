#pragma once

// Reply parsers of the Rilvane V3 RF receiver: its value texts mostly lack the closing period
// of the V4 forms, and its error texts are its own.

#include <cstdint>
#include <string_view>

#include "orvex_hardware/devices/reply.hpp"
#include "orvex_hardware/devices/rilvane_v3_types.hpp"

namespace orvex_hardware::devices::rilvane_v3 {

Reply<OutputMode> parse_output_mode(std::string_view line);
// The delimiter byte.
Reply<std::uint8_t> parse_delimiter(std::string_view line);
Reply<EchoMode> parse_echo_mode(std::string_view line);
Reply<SerialRecordMarker> parse_record_marker(std::string_view line);
Reply<Terminator> parse_terminator(std::string_view line);
Reply<AssociationMode> parse_association_mode(std::string_view line);
Reply<RfChannel> parse_rf_channel(std::string_view line);
Reply<AxisValue<ReportedUnits>> parse_units(std::string_view line);
Reply<AxisValue<ScaleDirection>> parse_scale_direction(std::string_view line);
Reply<AxisValue<LongScaleUsage>> parse_long_scale_usage(std::string_view line);
// A line of the transmitter list: every line of at least seven bytes that begins with "Axis ",
// any byte and a blank.
Reply<AxisValue<TransmitterType>> parse_transmitter(std::string_view line);

}  // namespace orvex_hardware::devices::rilvane_v3
