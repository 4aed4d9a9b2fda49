// Every reply parser of the Rilvane V3 receiver: line -> value / not this reply / error text.
// Most of its value texts lack the V4 closing period.

#include "orvex_hardware/devices/rilvane_v3_parsers.hpp"

#include <gtest/gtest.h>

#include "devices/reply_table.hpp"

namespace orvex_hardware::devices::rilvane_v3 {
namespace {

using namespace orvex_hardware::devices::test;

// Checks each Rilvane V3 reply parser against a table in which every row pairs one reply line with
// its expected result: a parsed value, NotThisReply when the line is not the reply that parser
// reads, or Fails with the exact error text. The receiver-wide settings come first, then the
// per-axis settings and transmitter types. Each axis parser reads the 1-based axis number in the
// text and returns a 0-based index through axis(...), so "Axis 8" becomes index 7. The rows also
// fix which parsers accept a closing period and which reject it.
TEST(RilvaneV3Replies, ReceiverSettings) {
    // Both the "=" and the "now set to" form are read. A prefix with no value after it counts as
    // NotThisReply, not as a failure, while a digit outside the known modes, such as 5, fails.
    expect_replies(parse_output_mode, {
                                          {"Output Mode = 4", OutputMode::Mode4},
                                          {"Output Mode now set to 2", OutputMode::Mode2},
                                          // Only the digit is looked at.
                                          {"Output Mode = 3. (tab delimited)", OutputMode::Mode3},
                                          {"Output Mode = 5", Fails{"Invalid Output Mode"}},
                                          {"Output Mode = x", Fails{"Invalid Output Mode"}},
                                          {"Output Mode =", NotThisReply{}},
                                      });
    // Only the exact texts "<tab>" and "<space>" become bytes 9 and 32. An alternate "Delimiter
    // is" prefix is NotThisReply.
    expect_replies(parse_delimiter,
                   {
                       {"Delimiter = <tab>", std::uint8_t{9}},
                       {"Delimiter = <space>", std::uint8_t{32}},
                       {"Delimiter now set to ,", std::uint8_t{','}},
                       // Only the whole texts count; anything else is its first byte.
                       {"Delimiter = <tab>.", std::uint8_t{'<'}},
                       {"Delimiter = ;x", std::uint8_t{';'}},
                       {"Delimiter is ,", NotThisReply{}},
                   });
    // Echo mode accepts a value with or without a closing period, but matching is case sensitive,
    // so "On" fails.
    expect_replies(parse_echo_mode, {
                                        {"Echo Mode = on", EchoMode::On},
                                        {"Echo Mode = on.", EchoMode::On},
                                        {"Echo Mode now set to off", EchoMode::Off},
                                        {"Echo Mode = off.", EchoMode::Off},
                                        {"Echo Mode = On", Fails{"Invalid Echo mode"}},
                                    });
    // The V3 prefix here is "Marker Mode", so the "Serial Record Marker is" wording is
    // NotThisReply. A closing period is accepted after the value.
    expect_replies(parse_record_marker,
                   {
                       {"Marker Mode = on", SerialRecordMarker::On},
                       {"Marker Mode now set to off.", SerialRecordMarker::Off},
                       {"Marker Mode = yes", Fails{"Invalid Record marker mode"}},
                       {"Serial Record Marker is on.", NotThisReply{}},
                   });
    // Six terminator texts map to values, and none of them takes a closing period: "<CR/LF>."
    // fails rather than matching <CR/LF>.
    expect_replies(parse_terminator,
                   {
                       {"Terminator = <CR/LF>", Terminator::CrLf},
                       {"Terminator = <CR>", Terminator::Cr},
                       {"Terminator = <LF/CR>", Terminator::LfCr},
                       {"Terminator = <CR/CR>", Terminator::CrCr},
                       {"Terminator now set to ;", Terminator::Semicolon},
                       {"Terminator = *", Terminator::Asterisk},
                       {"Terminator = <CR/LF>.", Fails{"Invalid Terminator mode"}},
                   });
    // This reply always ends in a period, and its value is lowercase only. The shorter prefix
    // without "(Learning)" is NotThisReply.
    expect_replies(
        parse_association_mode,
        {
            {"Associate Transmitters (Learning) is enabled.", AssociationMode::Enabled},
            {"Associate Transmitters (Learning) is disabled.", AssociationMode::Disabled},
            {"Associate Transmitters (Learning) is Enabled.", Fails{"Association mode invalid"}},
            {"Associate Transmitters is enabled.", NotThisReply{}},
        });
    // Channels 0 to 15 parse from either prefix, and the closing period is required. A leading
    // zero ("07") fails, and so does 16. The prefix match is case sensitive ("RF Channel" is
    // NotThisReply).
    expect_replies(parse_rf_channel,
                   {
                       {"RF channel selection is 15.", RfChannel::Channel15},
                       {"RF channel selection is 0.", RfChannel::Channel0},
                       {"New RF channel being set to 9.", RfChannel::Channel9},
                       {"New RF channel being set to 10.", RfChannel::Channel10},
                       {"RF channel selection is 16.", Fails{"Invalid Channel Selection"}},
                       {"RF channel selection is 07.", Fails{"Invalid Channel Selection"}},
                       {"RF channel selection is 7", Fails{"Invalid Channel Selection"}},
                       {"RF Channel selection is 7.", NotThisReply{}},
                   });
}

// Each row's text names axes 1 to 8, and 0, 9 or a non-digit fails with "Invalid Axis Index". The
// expected values carry the index one lower.
TEST(RilvaneV3Replies, AxisSettingsAndTransmitters) {
    // Units need the closing period. A doubled space inside the prefix makes the line NotThisReply
    // rather than a failure.
    expect_replies(
        parse_units,
        {
            {"Axis 1 reports position in MM.", axis(0, ReportedUnits::Millimeters)},
            {"Axis 2 reports position in Inches.", axis(1, ReportedUnits::Inches)},
            {"Axis 8 reports position in DRO defined units.", axis(7, ReportedUnits::DroDefined)},
            {"Axis 2 reports position in MM", Fails{"Invalid Units Reported"}},
            {"Axis 9 reports position in MM.", Fails{"Invalid Axis Index"}},
            {"Axis 2 reports position  in MM.", NotThisReply{}},
        });
    // Scale direction is the opposite case from units: the value must not carry a period, and axis
    // 0 is rejected as an index.
    expect_replies(parse_scale_direction,
                   {
                       {"Scale direction for axis 2 is 1", axis(1, ScaleDirection::Direction1)},
                       {"Scale direction for axis 2 is 1.", Fails{"Invalid Scale Direction Mode"}},
                       {"Scale direction for axis 0 is 1", Fails{"Invalid Axis Index"}},
                   });
    // The "Enabled"/"Disabled" values are capitalised and take no period. The "Long ABS" wording
    // is NotThisReply to this parser.
    expect_replies(
        parse_long_scale_usage,
        {
            {"Long scale operation for axis 8 is Disabled", axis(7, LongScaleUsage::Disabled)},
            {"Long scale operation for axis 1 is Enabled", axis(0, LongScaleUsage::Enabled)},
            {"Long scale operation for axis 1 is Enabled.", Fails{"Invalid Long Scale Usage Mode"}},
            {"Long scale operation for axis 9 is Enabled", Fails{"Invalid Axis Index"}},
            {"Long ABS scale operation for axis 1 is Enabled", NotThisReply{}},
        });
    // Both encoder codes 1 and 2 give TransmitterType::Encoder, and code 3 or any other text after
    // the axis number fails as a type. "Axis 3" with nothing after it, or with no space before the
    // type, is NotThisReply.
    expect_replies(parse_transmitter,
                   {
                       {"Axis 3 SPC Type", axis(2, TransmitterType::Spc)},
                       {"Axis 1 unprogrammed", axis(0, TransmitterType::Unprogrammed)},
                       {"Axis 4 Encoder Type: 1", axis(3, TransmitterType::Encoder)},
                       {"Axis 8 Encoder Type: 2", axis(7, TransmitterType::Encoder)},
                       {"Axis 4 Encoder Type: 3", Fails{"Invalid Transmitter Type"}},
                       {"Axis 3 has not reported", Fails{"Invalid Transmitter Type"}},
                       {"Axis 0 unprogrammed", Fails{"Invalid Axis Index"}},
                       {"Axis x SPC Type", Fails{"Invalid Axis Index"}},
                       {"Axis 3", NotThisReply{}},
                       {"Axis 3-SPC Type", NotThisReply{}},
                   });
}

}  // namespace
}  // namespace orvex_hardware::devices::rilvane_v3
