// Every reply parser of the Daskel V3 multiplexer: line -> value / not this reply / error text.
// The multiplexer's forms are the receiver's with axes 1 to 3, its own error texts and a few
// narrower prefixes.

#include "orvex_hardware/devices/daskel_v3_parsers.hpp"

#include <gtest/gtest.h>

#include "devices/reply_table.hpp"

namespace orvex_hardware::devices::daskel_v3 {
namespace {

using namespace orvex_hardware::devices::test;

TEST(DaskelV3Replies, MultiplexerSettings) {
    // A reply whose prefix differs, even only in letter case, is not this reply; a matching prefix
    // with a bad or unterminated value fails with the parser's error text.
    expect_replies(parse_echo_mode, {
                                        {"Echo Mode = on.", EchoMode::On},
                                        {"Echo Mode now set to off.", EchoMode::Off},
                                        {"Echo Mode = maybe.", Fails{"Invalid echo mode"}},
                                        {"Echo Mode = off", Fails{"Invalid echo mode"}},
                                        {"Echo mode = on.", NotThisReply{}},
                                    });
    // Modes 1 to 3 parse; 4 fails, as does a reply missing its final period.
    expect_replies(parse_output_mode, {
                                          {"Output Mode = 1.", OutputMode::Mode1},
                                          {"Output Mode now set to 3.", OutputMode::Mode3},
                                          {"Output Mode = 4.", Fails{"Invalid Output Mode"}},
                                          {"Output Mode = 3", Fails{"Invalid Output Mode"}},
                                      });
    expect_replies(parse_delimiter, {
                                        {"Delimiter = <tab>.", Delimiter::Tab},
                                        {"Delimiter now set to <space>.", Delimiter::Space},
                                        {"Delimiter = ,.", Delimiter::Comma},
                                        {"Delimiter = <tab>", Fails{"Invalid Delimiter"}},
                                    });
    // Both "is" and "is now" forms parse, but "is now." with no value fails instead of falling
    // through.
    expect_replies(parse_record_marker,
                   {
                       {"Serial Record Marker is on.", SerialRecordMarker::On},
                       {"Serial Record Marker is now off.", SerialRecordMarker::Off},
                       {"Serial Record Marker is now.", Fails{"Invalid Serial Record Marker Mode"}},
                   });
    expect_replies(parse_terminator, {
                                         {"Terminator = <CR/LF>.", Terminator::CrLf},
                                         {"Terminator now set to <LF/CR>.", Terminator::LfCr},
                                         {"Terminator = *.", Terminator::Asterisk},
                                         {"Terminator = *", Fails{"Invalid Terminator Mode"}},
                                     });
}

TEST(DaskelV3Replies, AxisSettings) {
    // The reply names axes 1 to 3 and the result is zero-based, so axis 3 becomes 2. Axis 4
    // matches the prefix and fails instead of being skipped, and an extra space before "in" is
    // accepted.
    expect_replies(parse_units,
                   {
                       {"Axis 1 reports position in MM", axis(0, ReportedUnits::Millimeters)},
                       {"Axis 3 reports position  in Inches", axis(2, ReportedUnits::Inches)},
                       {"Axis 2 reports position by DRO defined", Fails{"Invalid Units Reported"}},
                       {"Axis 4 reports position in MM", Fails{"Invalid axis index"}},
                   });
    expect_replies(parse_scale_direction,
                   {
                       {"Scale direction for axis 3 is 1.", axis(2, ScaleDirection::Direction1)},
                       {"Scale direction for axis 3 is 3.", Fails{"Invalid Scale Direction Mode"}},
                       {"Scale direction for axis 4 is 1.", Fails{"Invalid axis index"}},
                   });
    expect_replies(
        parse_long_scale_usage,
        {
            {"Long ABS scale operation for axis 2 is Enabled.", axis(1, LongScaleUsage::Enabled)},
            {"Long ABS scale operation for axis 3 is Disabled.", axis(2, LongScaleUsage::Disabled)},
            {"Long ABS scale operation for axis 2 is On.", Fails{"Invalid Long Scale Usage"}},
            {"Long ABS scale operation for axis 7 is Enabled.", Fails{"Invalid axis index"}},
            // Only the ABS form, and only with " is " after the digit.
            {"Long scale operation for axis 2 is Enabled.", NotThisReply{}},
            {"Long ABS scale operation for axis 2 Enabled.", NotThisReply{}},
        });
    // Resolution 9 is out of range, and axis 5 fails on its index before the value is looked at.
    expect_replies(parse_display_resolution,
                   {
                       {"Axis 1 Resolution is 4.", axis(0, DisplayResolution::Resolution4)},
                       {"Axis 1 Resolution is 9.", Fails{"Invalid Display Resolution"}},
                       {"Axis 5 Resolution is 1.", Fails{"Invalid axis index"}},
                   });
    // Sensitivity 0 to 3 parse; the lowercase "sensitivity" form is not this reply.
    expect_replies(parse_encoder_sensitivity,
                   {
                       {"Axis 3 Sensitivity is 2.", axis(2, EncoderSensitivity::Sensitivity2)},
                       {"Axis 1 Sensitivity is 0.", axis(0, EncoderSensitivity::Sensitivity0)},
                       {"Axis 3 Sensitivity is 4.", Fails{"Invalid Encoder Sensitivity Mode"}},
                       {"Axis 4 Sensitivity is 1.", Fails{"Invalid axis index"}},
                       {"Axis 3 sensitivity is 2.", NotThisReply{}},
                   });
}

// "is 1.5." is exactly 38 bytes and is skipped, while "is 1.25." at 39 bytes parses. 5.00000 is
// rejected while 4.99999 is accepted, and the "now" form parses like "is".
TEST(DaskelV3Replies, LinearMultiplier) {
    expect_replies(
        parse_linear_multiplier,
        {
            {"Axis 2 linear multiplier value is 4.99999.", axis(1, 4.99999)},
            {"Axis 3 linear multiplier value now 0.10001.", axis(2, 0.10001)},
            // 38 bytes or fewer are never this reply.
            {"Axis 2 linear multiplier value is 1.5.", NotThisReply{}},
            {"Axis 2 linear multiplier value is 1.25.", axis(1, 1.25)},
            {"Axis 2 linear multiplier value is 5.00000.", Fails{"Invalid Linear Multiplier"}},
            {"Axis 4 linear multiplier value is 1.00000.", Fails{"Invalid axis index"}},
            {"Axis 2 linear multiplier value is 1.0x000.", Fails{"Invalid floating point number"}},
            {"Axis 2 linear multiplier value is 1.\xfe"
             "0000.",
             NotUtf8{}},
            // The receiver's scaler form is not the multiplexer's.
            {"Axis 2 Scaler value is 1.00000.", NotThisReply{}},
        });
}

TEST(DaskelV3Replies, AxisStatus) {
    // Only the character right after "Axis Status: " is read, so "97" yields 9. Non-digits such as
    // "x" and "+" fail, and the two rows with non-ASCII bytes give the UTF-8 error text.
    expect_replies(parse_axis_status,
                   {
                       {"Axis Status: 5", std::uint8_t{5}},
                       {"Axis Status: 0", std::uint8_t{0}},
                       {"Axis Status: 97", std::uint8_t{9}},
                       {"Axis Status: x", Fails{"Invalid u8 in axis status"}},
                       {"Axis Status: +", Fails{"Invalid u8 in axis status"}},
                       {"Axis Status: \xc3\xa9", Fails{"Invalid UTF-8 in axis status"}},
                       {"Axis Status: \xff", Fails{"Invalid UTF-8 in axis status"}},
                       {"Axis status: 5", NotThisReply{}},
                   });
}

}  // namespace
}  // namespace orvex_hardware::devices::daskel_v3
