// Every reply parser of the Rilvane V4 receiver: line -> value / not this reply / error text.

#include "orvex_hardware/devices/rilvane_v4_parsers.hpp"

#include <gtest/gtest.h>

#include "devices/reply_table.hpp"

namespace orvex_hardware::devices::rilvane_v4 {
namespace {

using namespace orvex_hardware::devices::test;

// Each row pairs a raw line with what the parser must return: the decoded value, `Fails` with the
// exact error text, or `NotThisReply` when the line belongs to some other reply. Throughout, the
// leading text must match exactly, including case and spacing. After that match the line counts as
// this reply, so a bad value or a missing final period is an error rather than `NotThisReply`.
TEST(RilvaneV4Replies, ReceiverSettings) {
    // Both the "= " and the "now set to " wordings are accepted. Only lowercase "on" and "off"
    // followed by a single period pass: "ON", a missing period and bytes after the period all
    // fail. "echo", a missing space after '=' and the empty line are all `NotThisReply`, not
    // errors.
    expect_replies(parse_echo_mode, {
                                        {"Echo Mode = on.", EchoMode::On},
                                        {"Echo Mode now set to off.", EchoMode::Off},
                                        {"Echo Mode = maybe.", Fails{"Invalid Echo mode"}},
                                        {"Echo Mode = on", Fails{"Invalid Echo mode"}},
                                        {"Echo Mode = ON.", Fails{"Invalid Echo mode"}},
                                        {"Echo Mode = on.x", Fails{"Invalid Echo mode"}},
                                        {"echo Mode = on.", NotThisReply{}},
                                        {"Echo Mode =on.", NotThisReply{}},
                                        {"", NotThisReply{}},
                                    });
    // Digits 0, 2 and 3 decode to their modes and 4 is out of range. A missing period fails like a
    // bad digit does, and a lowercase "mode" in the leading text means the line is not this reply.
    expect_replies(parse_output_mode, {
                                          {"Output Mode = 3.", OutputMode::Mode3},
                                          {"Output Mode now set to 0.", OutputMode::Mode0},
                                          {"Output Mode = 2.", OutputMode::Mode2},
                                          {"Output Mode = 4.", Fails{"Invalid Output mode"}},
                                          {"Output Mode = 3", Fails{"Invalid Output mode"}},
                                          {"Output mode = 3.", NotThisReply{}},
                                      });
    // Both the "is " and the "is now " forms decode. "is now." with no digit still fails rather
    // than being passed over, because "Keyboard output mode is " already matched and "now." is
    // then read as the value. The digit 4 is rejected, and a capital "Output" is `NotThisReply`.
    expect_replies(parse_keyboard_output_mode,
                   {
                       {"Keyboard output mode is 2.", KeyboardOutputMode::Mode2},
                       {"Keyboard output mode is now 1.", KeyboardOutputMode::Mode1},
                       {"Keyboard output mode is now 3.", KeyboardOutputMode::Mode3},
                       {"Keyboard output mode is now.", Fails{"Invalid Keyboard output mode"}},
                       {"Keyboard output mode is 4.", Fails{"Invalid Keyboard output mode"}},
                       {"Keyboard Output mode is 1.", NotThisReply{}},
                   });
    // The value tokens are case-sensitive: "<tab>" and "<space>" pass but "<TAB>" fails, and a
    // bare comma is the comma delimiter. ";" is not a delimiter here. A colon in place of " = "
    // makes the line someone else's reply.
    expect_replies(parse_delimiter, {
                                        {"Delimiter = <tab>.", Delimiter::Tab},
                                        {"Delimiter now set to <space>.", Delimiter::Space},
                                        {"Delimiter = ,.", Delimiter::Comma},
                                        {"Delimiter = <TAB>.", Fails{"Invalid Delimiter mode"}},
                                        {"Delimiter = ;.", Fails{"Invalid Delimiter mode"}},
                                        {"Delimiter: ,.", NotThisReply{}},
                                    });
    // The value must be "on" or "off" followed by a period. "Marker Mode = on." has a different
    // leading text, so this parser passes it over instead of failing.
    expect_replies(parse_record_marker,
                   {
                       {"Serial Record Marker is on.", SerialRecordMarker::On},
                       {"Serial Record Marker is now off.", SerialRecordMarker::Off},
                       {"Serial Record Marker is now maybe.", Fails{"Invalid Serial record mode"}},
                       {"Serial Record Marker is off", Fails{"Invalid Serial record mode"}},
                       {"Marker Mode = on.", NotThisReply{}},
                   });
    // Six tokens are accepted, from "<CR/LF>" down to ";" and "*". "<LF>" on its own is not one of
    // them, and a missing final period fails. "is" in place of "=" is not this reply.
    expect_replies(parse_terminator, {
                                         {"Terminator = <CR/LF>.", Terminator::CrLf},
                                         {"Terminator = <CR>.", Terminator::Cr},
                                         {"Terminator = <LF/CR>.", Terminator::LfCr},
                                         {"Terminator = <CR/CR>.", Terminator::CrCr},
                                         {"Terminator now set to ;.", Terminator::Semicolon},
                                         {"Terminator = *.", Terminator::Asterisk},
                                         {"Terminator = <CR/LF>", Fails{"Invalid Terminator mode"}},
                                         {"Terminator = <LF>.", Fails{"Invalid Terminator mode"}},
                                         {"Terminator is *.", NotThisReply{}},
                                     });
}

// Axis numbers on the wire run from 1 to 8 and come back as 0-based indices, so "Axis 5" yields
// index 4. Both 0 and 9 fail with "Invalid axis index".
TEST(RilvaneV4Replies, AxisSettings) {
    // One or two spaces before "in" are accepted and three fail. The unit words are exact, so
    // "feet" or a trailing period fail with the units message. "Axis 0 ... in feet" reports the
    // axis error, so the axis is checked before the unit. An extra "the" makes the line not this
    // reply.
    expect_replies(
        parse_units,
        {
            {"Axis 5 reports position in MM", axis<ReportedUnits>(4, ReportedUnits::Millimeters)},
            {"Axis 5 reports position  in MM", axis<ReportedUnits>(4, ReportedUnits::Millimeters)},
            {"Axis 1 reports position in Inches", axis<ReportedUnits>(0, ReportedUnits::Inches)},
            {"Axis 8 reports position by DRO defined",
             axis<ReportedUnits>(7, ReportedUnits::DroDefined)},
            {"Axis 5 reports position in feet", Fails{"Invalid units reported"}},
            {"Axis 5 reports position in MM.", Fails{"Invalid units reported"}},
            {"Axis 5 reports position   in MM", Fails{"Invalid units reported"}},
            {"Axis 9 reports position in MM", Fails{"Invalid axis index"}},
            {"Axis 0 reports position in feet", Fails{"Invalid axis index"}},
            {"Axis 5 reports the position in MM", NotThisReply{}},
        });
    // Here the axis number sits in the middle of the leading text. Only directions 0 and 1 pass, 2
    // is rejected, and a missing period fails with the direction message.
    expect_replies(parse_scale_direction,
                   {
                       {"Scale direction for axis 2 is 1.", axis(1, ScaleDirection::Direction1)},
                       {"Scale direction for axis 8 is 0.", axis(7, ScaleDirection::Direction0)},
                       {"Scale direction for axis 2 is 2.", Fails{"Invalid scale direction mode"}},
                       {"Scale direction for axis 2 is 1", Fails{"Invalid scale direction mode"}},
                       {"Scale direction for axis 9 is 1.", Fails{"Invalid axis index"}},
                       {"Scale Direction for axis 2 is 1.", NotThisReply{}},
                   });
    // Both "Long ABS scale" and "Long scale" lead-ins are accepted. When " is " is absent, a valid
    // axis and axis 9 give the same generic parse failure. With " is " present, axis 9 gives the
    // axis error. "enabled" in lowercase or a missing period fails, and "axes" is `NotThisReply`.
    expect_replies(
        parse_long_scale_usage,
        {
            {"Long ABS scale operation for axis 4 is Disabled.", axis(3, LongScaleUsage::Disabled)},
            {"Long scale operation for axis 1 is Enabled.", axis(0, LongScaleUsage::Enabled)},
            {"Long scale operation for axis 4 Enabled.", Fails{"Failed to parse long scale usage"}},
            {"Long scale operation for axis 4", Fails{"Failed to parse long scale usage"}},
            // The " is " is looked for before the axis digit.
            {"Long scale operation for axis 9 Enabled.", Fails{"Failed to parse long scale usage"}},
            {"Long scale operation for axis 9 is Enabled.", Fails{"Invalid axis index"}},
            {"Long scale operation for axis 4 is enabled.", Fails{"Invalid long scale usage"}},
            {"Long ABS scale operation for axis 4 is Enabled", Fails{"Invalid long scale usage"}},
            {"Long scale operation for axes 4 is Enabled.", NotThisReply{}},
        });
    // The text after "is: " must be one of three exact phrases, and anything else, such as "USB.",
    // is rejected. Dropping " is" from " output port is:" makes the line not this reply.
    expect_replies(
        parse_output_port,
        {
            {"Axis 1 output port is: Serial and Keyboard.", axis(0, OutputPort::SerialAndKeyboard)},
            {"Axis 2 output port is: Serial Only.", axis(1, OutputPort::SerialOnly)},
            {"Axis 8 output port is: Keyboard Only.", axis(7, OutputPort::KeyboardOnly)},
            {"Axis 2 output port is: USB.", Fails{"Invalid output ports"}},
            {"Axis 9 output port is: Serial Only.", Fails{"Invalid axis index"}},
            {"Axis 2 output port: Serial Only.", NotThisReply{}},
        });
    // Resolutions 0 to 4 decode and 5 fails. Axis 0 fails with the axis error because wire
    // numbering starts at 1. A lowercase "resolution" is not this reply.
    expect_replies(parse_display_resolution,
                   {
                       {"Axis 3 Resolution is 4.", axis(2, DisplayResolution::Resolution4)},
                       {"Axis 1 Resolution is 0.", axis(0, DisplayResolution::Resolution0)},
                       {"Axis 3 Resolution is 5.", Fails{"Invalid display resolution"}},
                       {"Axis 0 Resolution is 1.", Fails{"Invalid axis index"}},
                       {"Axis 3 resolution is 4.", NotThisReply{}},
                   });
}

// Covers the two wordings of the multiplier reply, its accepted range and every way the number can
// fail.
TEST(RilvaneV4Replies, LinearMultiplier) {
    // "linear multiplier value" and "Scaler value" each come with "now" or "is". The length rule
    // is worked by two rows: "Axis 1 Scaler value is " is 23 bytes, so "1.5." makes 27 and is
    // passed over, while "1.25." makes 28 and decodes to 1.25. Values 0.5 and 4.99999 pass, 5.0
    // and 0.1 fail, and nan and inf fail. Letters, a decimal comma or an inner space give "Invalid
    // floating point number". A byte that is not UTF-8 gives the separate `NotUtf8` error.
    expect_replies(
        parse_linear_multiplier,
        {
            {"Axis 2 linear multiplier value now 1.23456.", axis(1, 1.23456)},
            {"Axis 2 linear multiplier value is 0.50000.", axis(1, 0.5)},
            {"Axis 1 Scaler value now 4.99999.", axis(0, 4.99999)},
            {"Axis 8 Scaler value is 1.00000.", axis(7, 1.0)},
            // The last byte goes whatever it is.
            {"Axis 1 Scaler value is 1.00000!", axis(0, 1.0)},
            {"Axis 1 Scaler value is 1.25.", axis(0, 1.25)},
            // 27 bytes or fewer are never this reply.
            {"Axis 1 Scaler value is 1.5.", NotThisReply{}},
            {"Axis 2 Scaler value is 5.00000.", Fails{"Invalid linear multiplier"}},
            {"Axis 2 Scaler value is 0.10000.", Fails{"Invalid linear multiplier"}},
            {"Axis 2 linear multiplier value is nan.", Fails{"Invalid linear multiplier"}},
            {"Axis 2 linear multiplier value is inf.", Fails{"Invalid linear multiplier"}},
            {"Axis 9 Scaler value is 1.00000.", Fails{"Invalid axis index"}},
            {"Axis 1 Scaler value is abc12.", Fails{"Invalid floating point number"}},
            {"Axis 1 Scaler value is 1,00000.", Fails{"Invalid floating point number"}},
            {"Axis 1 Scaler value is 1.0 000.", Fails{"Invalid floating point number"}},
            {"Axis 1 Scaler value is \xff.00000.", NotUtf8{}},
            {"Axis 1 Scaler value was 1.00000.", NotThisReply{}},
        });
}

TEST(RilvaneV4Replies, KeyboardDelimiter) {
    using R = KeyboardDelimiterReply;
    expect_replies(
        parse_keyboard_delimiter,
        {
            {"Keyboard Delimiter for axis 3, index: 2 is <ARROW_UP>.",
             R{2, 1, KeyboardDelimiter::ArrowUp}},
            {"Axis 1 Keyboard Delimiter 1 is now: No delimiter.", R{0, 0, KeyboardDelimiter::None}},
            {"Axis 8 Keyboard Delimiter 3 is now: <ENTER>.", R{7, 2, KeyboardDelimiter::Enter}},
            {"Axis 2 Keyboard Delimiter 1 is now: <TAB>.", R{1, 0, KeyboardDelimiter::Tab}},
            {"Axis 2 Keyboard Delimiter 1 is now: <SPACE>.", R{1, 0, KeyboardDelimiter::Space}},
            {"Axis 2 Keyboard Delimiter 1 is now: ,.", R{1, 0, KeyboardDelimiter::Comma}},
            {"Axis 2 Keyboard Delimiter 1 is now: <ARROW_RIGHT>.",
             R{1, 0, KeyboardDelimiter::ArrowRight}},
            {"Axis 2 Keyboard Delimiter 1 is now: <ARROW_LEFT>.",
             R{1, 0, KeyboardDelimiter::ArrowLeft}},
            {"Axis 2 Keyboard Delimiter 1 is now: <ARROW_DOWN>.",
             R{1, 0, KeyboardDelimiter::ArrowDown}},
            {"Axis 3 Keyboard Delimiter 4 is now: <TAB>.",
             Fails{"Invalid keyboard delimiter index"}},
            {"Axis 9 Keyboard Delimiter 4 is now: <TAB>.", Fails{"Invalid axis index"}},
            {"Keyboard Delimiter for axis 1, index: 3 is <tab>.",
             Fails{"Invalid keyboard delimiter"}},
            {"Keyboard Delimiter for axis 1, index 3 is <TAB>.", NotThisReply{}},
        });
}

TEST(RilvaneV4Replies, AxisStatus) {
    // Three two-character hex fields follow "Axis Status: " at offsets 0, 3 and 6, and they decode
    // in this order: status OK, low battery, connected. Either letter case works, and "+F" reads
    // as 15, while "-1" and "++" fail. Each field reports "not present" when the line is too short
    // to hold it. Bytes that do not decode as UTF-8 report "not valid UTF-8". Text that decodes
    // but is not hex, such as "é", reports "not valid hex". The first bad field is the one named.
    expect_replies(parse_axis_status,
                   {
                       {"Axis Status: 0F 01 07", AxisStatusMasks{15, 1, 7}},
                       {"Axis Status: ff FF aB", AxisStatusMasks{255, 255, 0xAB}},
                       {"Axis Status: +F 01 07", AxisStatusMasks{15, 1, 7}},
                       // Separators are not looked at; the rest of the line is ignored.
                       {"Axis Status: 0FX01X07 and more", AxisStatusMasks{15, 1, 7}},
                       {"Axis Status: 0", Fails{"Status OK byte not present"}},
                       {"Axis Status: 0F 0", Fails{"Low battery byte not present"}},
                       {"Axis Status: 0F 01", Fails{"Connected byte not present"}},
                       {"Axis Status: -1 01 07", Fails{"Status OK byte not valid hex"}},
                       {"Axis Status: ++ 01 07", Fails{"Status OK byte not valid hex"}},
                       {"Axis Status: \xc3\xa9 01 07", Fails{"Status OK byte not valid hex"}},
                       {"Axis Status: \xff\xff 01 07", Fails{"Status OK byte not valid UTF-8"}},
                       {"Axis Status: 0F zz 07", Fails{"Low battery byte not valid hex"}},
                       {"Axis Status: 0F \x80\x80 07", Fails{"Low battery byte not valid UTF-8"}},
                       {"Axis Status: 0F 01 0g", Fails{"Connected byte not valid hex"}},
                       {"Axis Status: 0F 01 \xff\xfe", Fails{"Connected byte not valid UTF-8"}},
                       {"Axis status: 0F 01 07", NotThisReply{}},
                   });
}

}  // namespace
}  // namespace orvex_hardware::devices::rilvane_v4
