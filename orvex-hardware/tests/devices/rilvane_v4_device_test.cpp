// The Rilvane V4 receiver against an in-memory port: the opening exchange byte for byte, what
// polls make of each kind of line, the idle cadence, and the queued settings.

#include "orvex_hardware/devices/rilvane_v4.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/auto_settings.hpp"
#include "devices/device_scripts.hpp"
#include "devices/fake_opening.hpp"
#include "devices/poll_expect.hpp"
#include "support/fake_serial.hpp"

namespace orvex_hardware::devices::rilvane_v4 {
namespace {

using namespace orvex_hardware::devices::test;
using orvex_hardware::testing::FakeDevice;
using orvex_hardware::testing::FakeOpener;

// Drives RilvaneV4Device against a FakeDevice that answers scripted replies, checking the opening,
// polling and write_settings paths. Opening writes a fixed run of queries, stores each parsed
// answer in reported_settings and reported_status, and leaves one "r n" command per axis in the
// command queue. Each poll reads at most one line and turns it into a message according to the
// current output mode, delimiter and record marker. Replies read by a poll also update the stored
// settings. Idle polls (no input) send one queued command on every tenth idle poll, plus a "stat"
// query at idle polls 110 and 220, while write_settings only appends set commands to the queue.
constexpr const char* kPortName = "COM3";
constexpr SerialBaudRate kBaud = SerialBaudRate::B9600;

using ReceiverReplies = RilvaneV4Script;

// The script gives every query its default answer, with the fields set in replies overriding them,
// and each answer line is ended with "\n". Individual answers can still be changed afterwards with
// reply or forget_reply before opening.
std::shared_ptr<FakeDevice> receiver(const ReceiverReplies& replies = {}) {
    auto device = std::make_shared<FakeDevice>();
    add_replies(*device, rilvane_v4_script(replies), "\n");
    return device;
}

// Returns the Result so that failure tests can inspect the ConnectionError. opened below is for
// tests that expect the opening to succeed.
platform::Result<RilvaneV4Device, ConnectionError> open_on(std::shared_ptr<FakeDevice> device) {
    return open_fake<RilvaneV4Device>(std::move(device), kPortName, kBaud);
}

RilvaneV4Device opened(std::shared_ptr<FakeDevice> device) {
    return opened_fake<RilvaneV4Device>(std::move(device), kPortName, kBaud);
}

// The list is two bare newlines, then seven receiver-wide queries, then for each axis 1 to 8 six
// reads and three keyboard-delimiter slot reads, then "stat": 2 + 7 + 8 × 9 + 1 = 82 writes.
std::vector<std::string> opening_commands() {
    std::vector<std::string> commands{"\n", "\n", "v\n", "e\n", "o\n", "ko\n", "d\n", "m\n", "t\n"};
    // The order is axis by axis (all of axis 1's reads and slots before axis 2), not query kind by
    // query kind.
    for (int n = 1; n <= 8; ++n) {
        for (const char* read : {"u", "s", "g", "op", "lm", "dr"}) {
            commands.push_back(fmt::format("{} {}\n", read, n));
        }
        for (int slot = 1; slot <= 3; ++slot) {
            commands.push_back(fmt::format("kd {} {}\n", n, slot));
        }
    }
    commands.push_back("stat\n");
    return commands;
}

TEST(RilvaneV4Open, AsksForEverySettingInOrderAndKeepsTheAnswers) {
    auto fake = receiver();
    RilvaneV4Device device = opened(fake);

    EXPECT_EQ(fake->writes(), opening_commands());
    // These are the same 82 writes counted again: 3 + 79 = 82.
    EXPECT_EQ(fake->writes().size(), 3u + 79u);
    EXPECT_EQ(device.firmware_version(), "2.10");
    EXPECT_EQ(device.port_name(), kPortName);
    EXPECT_EQ(device.baud_rate(), kBaud);

    const RilvaneV4Settings& settings = device.reported_settings();
    EXPECT_EQ(settings.echo_mode, EchoMode::On);
    EXPECT_EQ(settings.output_mode, OutputMode::Mode3);
    EXPECT_EQ(settings.keyboard_output_mode, KeyboardOutputMode::Mode2);
    EXPECT_EQ(settings.delimiter, Delimiter::Tab);
    EXPECT_EQ(settings.record_marker, SerialRecordMarker::Off);
    EXPECT_EQ(settings.terminator, Terminator::CrCr);
    // The default script varies each value with the axis number n. For axis 4, this gives Inches,
    // direction 0, long scale enabled, multiplier 1.4 and resolution 4.
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const RilvaneV4AxisSettings& axis = settings.axis_settings[i];
        const int n = static_cast<int>(i) + 1;
        EXPECT_EQ(axis.reported_units, n % 2 ? ReportedUnits::Millimeters : ReportedUnits::Inches);
        EXPECT_EQ(axis.scale_direction, static_cast<ScaleDirection>(n % 2));
        EXPECT_EQ(axis.long_scale_usage,
                  n == 4 ? LongScaleUsage::Enabled : LongScaleUsage::Disabled);
        EXPECT_EQ(axis.output_port, OutputPort::SerialOnly);
        EXPECT_DOUBLE_EQ(axis.linear_multiplier, 1.0 + n / 10.0);
        EXPECT_EQ(axis.display_resolution, static_cast<DisplayResolution>(n % 5));
        EXPECT_EQ(axis.keyboard_delimiters,
                  (KeyboardDelimiterSlots{KeyboardDelimiter::Enter, KeyboardDelimiter::None,
                                          KeyboardDelimiter::Comma}));
    }
    // The three hex fields of the status reply become the masks, so "0F" is 15.
    EXPECT_EQ(device.reported_status(), (AxisStatusMasks{15, 1, 7}));
    // After a successful opening, the queue holds exactly the eight "r n" commands, and idle polls
    // send these first.
    EXPECT_EQ(device.command_queue(), (CommandQueue{"r 1\n", "r 2\n", "r 3\n", "r 4\n", "r 5\n",
                                                    "r 6\n", "r 7\n", "r 8\n"}));
}

// Answers are stored under the axis and slot that was queried, not the axis number in the reply
// text. Answering "u 3" with an Axis 5 line sets index 2 and leaves axis 5 at its odd-axis
// millimetres, and the "kd 2 3" answer lands in axes[1] slot index 2.
TEST(RilvaneV4Open, StoresEachAnswerForTheAxisAndSlotAsked) {
    auto fake = receiver();
    fake->reply("u 3\n", "Axis 5 reports position in Inches\n");
    fake->reply("kd 2 3\n", "Keyboard Delimiter for axis 7, index: 1 is <ARROW_DOWN>.\n");
    RilvaneV4Device device = opened(fake);
    const auto& axes = device.reported_settings().axis_settings;
    EXPECT_EQ(axes[2].reported_units, ReportedUnits::Inches);
    EXPECT_EQ(axes[4].reported_units, ReportedUnits::Millimeters);
    EXPECT_EQ(axes[1].keyboard_delimiters[2], KeyboardDelimiter::ArrowDown);
    EXPECT_EQ(axes[6].keyboard_delimiters[0], KeyboardDelimiter::Enter);
}

// A status query that gets no reply still lets the opening succeed, with no status and the eight
// commands queued. A status line with only two fields instead fails the whole opening with a parse
// error.
TEST(RilvaneV4Open, ASilentStatusQueryIsForgivenAMalformedOneIsNot) {
    ReceiverReplies silent;
    silent.status.reset();
    RilvaneV4Device device = opened(receiver(silent));
    EXPECT_FALSE(device.reported_status().has_value());
    EXPECT_EQ(device.command_queue().size(), 8u);

    ReceiverReplies garbled;
    garbled.status = "Axis Status: 0F 01";
    auto result = open_on(receiver(garbled));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), ConnectionError(SerialPortCommunicationFailed{
                                  kPortName, kBaud, parse_error("Connected byte not present")}));
}

// An opener that has no device fails at connection. A device that never answers is reported as
// DeviceNotTarvimoxDevice for the port and baud asked.
TEST(RilvaneV4Open, Failures) {
    FakeOpener nothing;
    auto absent = RilvaneV4Device::open(nothing, kPortName, kBaud);
    ASSERT_FALSE(absent.has_value());
    EXPECT_TRUE(std::holds_alternative<SerialPortConnectionFailed>(absent.error()));

    auto mute = std::make_shared<FakeDevice>();
    EXPECT_EQ(open_on(mute).error(), ConnectionError(DeviceNotTarvimoxDevice{kPortName, kBaud}));

    // A rejected reply ends the opening at once; nothing more is asked.
    auto rejecting = receiver();
    rejecting->reply("e\n", "Echo Mode = maybe.\n");
    EXPECT_EQ(open_on(rejecting).error(), ConnectionError(SerialPortCommunicationFailed{
                                              kPortName, kBaud, parse_error("Invalid Echo mode")}));
    // The last write is the query whose answer was rejected, which proves no later query was sent.
    EXPECT_EQ(rejecting->writes().back(), "e\n");

    auto forgetful = receiver();
    // With no answer to "dr 4", the opening times out with this IoError and stops there: "dr 4" is
    // the last write.
    forgetful->forget_reply("dr 4\n");
    EXPECT_EQ(
        open_on(forgetful).error(),
        ConnectionError(SerialPortCommunicationFailed{
            kPortName, kBaud,
            IoError{IoErrorKind::TimedOut, "Timeout waiting for firmware version response"}}));
    EXPECT_EQ(forgetful->writes().back(), "dr 4\n");
}

// The status answer is followed by a position line in the same reply. The opening leaves it
// buffered, so the first poll reads it: axis 3, 2.5 mm gives index 2 and 0.0025 m.
TEST(RilvaneV4Open, BytesAfterTheLastAnswerAreLeftForThePoll) {
    ReceiverReplies replies;
    replies.status = "Axis Status: 0F 01 07\n2.5\tMM\t3";
    RilvaneV4Device device = opened(receiver(replies));
    expect_poll<RilvaneV4Message>(device.poll(), RilvaneV4Message{message::Position{2, 0.0025}});
}

// The first three fields are the V4 reply texts the script gives during opening for output mode,
// delimiter and record marker. bytes is sent after opening, and expected is what the first poll
// must return.
struct LineCase {
    std::string output_mode;
    std::string delimiter;
    std::string record_marker;
    std::string bytes;
    PollExpected<RilvaneV4Message> expected;
};

RilvaneV4Message nothing() {
    return message::Nothing{};
}
RilvaneV4Message unrecognized(std::string text) {
    return message::Unrecognized{std::move(text)};
}

// Positions come out in metres with a 0-based axis: 12.5 IN is 12.5 × 0.0254 = 0.3175, and 12.5 MM
// is 0.0125. A single-digit axis outside 1 to 8 fails as "Invalid axis index", while a longer or
// empty axis token fails as "Invalid axis index string". A line with the wrong number of fields,
// or with the record marker missing, is returned as Unrecognized with its text trimmed.
TEST(RilvaneV4Poll, WhatEachLineBecomes) {
    const std::string kSpcNotice = "is an SPC transmitter.  This command not allowed.";
    const LineCase cases[] = {
        // Output mode 3: value, units, axis.
        {"3.", "<tab>.", "off.", "12.5\tIN\t2\n", RilvaneV4Message{message::Position{1, 0.3175}}},
        {"3.", "<tab>.", "off.", "12.5\tMM\t8\n", RilvaneV4Message{message::Position{7, 0.0125}}},
        {"3.", "<tab>.", "off.", "-0.5\tIN\t1\r\n",
         RilvaneV4Message{message::Position{0, -0.0127}}},
        {"3.", "<tab>.", "off.", "12.5\tFT\t2\n", Fails{"Invalid units in position message."}},
        {"3.", "<tab>.", "off.", "12.5\tmm\t2\n", Fails{"Invalid units in position message."}},
        {"3.", "<tab>.", "off.", "12.5\tIN\t9\n", Fails{"Invalid axis index"}},
        {"3.", "<tab>.", "off.", "12.5\tIN\t12\n", Fails{"Invalid axis index string"}},
        // The trailing tab is trimmed away before the split: two tokens, no position.
        {"3.", "<tab>.", "off.", "12.5\tIN\t\n", unrecognized("12.5\tIN")},
        {"3.", ",.", "off.", "12.5,IN,\n", Fails{"Invalid axis index string"}},
        {"3.", "<tab>.", "off.", "12.5\t\t5\n", Fails{"Invalid units in position message."}},
        {"3.", "<tab>.", "off.", "nan\tMM\t1\n", Fails{"Invalid floating point number"}},
        {"3.", "<tab>.", "off.", "-inf\tMM\t1\n", Fails{"Invalid floating point number"}},
        {"3.", "<tab>.", "off.", "1e999\tMM\t1\n", Fails{"Invalid floating point number"}},
        {"3.", "<tab>.", "off.", "1\xff\tMM\t1\n", NotUtf8{}},
        {"3.", "<tab>.", "off.", "1.5\t1\n", unrecognized("1.5\t1")},
        {"3.", "<tab>.", "off.", "1.5\tMM\t1\tX\tY\n", unrecognized("1.5\tMM\t1\tX\tY")},
        // Output mode 3 with the record marker on and commas.
        {"3.", ",.", "on.", "*,1.5,MM,8\n", RilvaneV4Message{message::Position{7, 0.0015}}},
        {"3.", ",.", "on.", "1.5,MM,8\n", unrecognized("1.5,MM,8")},
        {"3.", ",.", "on.", "*,1.5,MM,8,X\n", unrecognized("*,1.5,MM,8,X")},
        {"3.", ",.", "on.", "1.5\n", unrecognized("1.5")},
        // Output mode 2: value and axis, in millimetres.
        {"2.", "<space>.", "off.", "-3.000 1\n", RilvaneV4Message{message::Position{0, -0.003}}},
        {"2.", "<space>.", "off.", "-3.000 9\n", Fails{"Invalid axis index"}},
        {"2.", "<space>.", "off.", "-3.000 12\n", Fails{"Invalid axis index string"}},
        {"2.", "<space>.", "off.", "abc 1\n", Fails{"Invalid floating point number"}},
        {"2.", "<space>.", "off.", "1.5 MM 1\n", unrecognized("1.5 MM 1")},
        // Output modes 0 and 1 carry no positions the system reads.
        {"1.", "<tab>.", "off.", "1.5\t1\n", unrecognized("1.5\t1")},
        {"0.", "<tab>.", "off.", "1.5\tMM\t1\n", unrecognized("1.5\tMM\t1")},
        // A reply that splits like a position line is taken for one.
        {"3.", "<space>.", "off.", "Terminator = *.\n", Fails{"Invalid axis index string"}},
        {"3.", "<space>.", "on.", "Terminator = *.\n",
         RilvaneV4Message{message::Terminator{Terminator::Asterisk}}},
        // Echoes and notices.
        {"3.", "<tab>.", "off.", "e\n", nothing()},
        {"3.", "<tab>.", "off.", "  stat\n", nothing()},
        {"3.", "<tab>.", "off.", "r 3\n", nothing()},
        {"3.", "<tab>.", "off.", "LM 1 1.00000\n", nothing()},
        {"3.", "<tab>.", "off.", "kd 1 2\r", nothing()},
        {"3.", "<tab>.", "off.", "Cannot complete command.  RF Axis has not yet reported.\n",
         nothing()},
        {"3.", "<tab>.", "off.", "Axis 3 has not reported\n", nothing()},
        {"3.", "<tab>.", "off.", "Axis 0 has not reported\r\n", nothing()},
        {"3.", "<tab>.", "off.", "Axis +6 " + kSpcNotice + "\n", nothing()},
        {"3.", "<tab>.", "off.", "Axis 0 " + kSpcNotice + "\n",
         unrecognized("Axis 0 " + kSpcNotice)},
        {"3.", "<tab>.", "off.", "Axis 9 has not reported\n",
         unrecognized("Axis 9 has not reported")},
        {"3.", "<tab>.", "off.", "Axis 256 has not reported\n",
         unrecognized("Axis 256 has not reported")},
        // An echo needs its LF: "e" ended by CR is just an unknown line.
        {"3.", "<tab>.", "off.", "e\r", unrecognized("e")},
        {"3.", "<tab>.", "off.", "status\n", unrecognized("status")},
        {"3.", "<tab>.", "off.", " \t \f\n", nothing()},
        {"3.", "<tab>.", "off.", "\xff\xfe\n", NotUtf8{}},
        {"3.", "<tab>.", "off.", "\x0b\n", unrecognized("\x0b")},
        // Replies, with the whitespace around them trimmed.
        {"3.", "<tab>.", "off.", "  Echo Mode = off.  \n",
         RilvaneV4Message{message::EchoMode{EchoMode::Off}}},
        {"3.", "<tab>.", "off.", "Echo Mode = maybe.\n", Fails{"Invalid Echo mode"}},
        {"3.", "<tab>.", "off.", "Axis Status: 0F 01 07\n",
         RilvaneV4Message{message::StatusReport{{15, 1, 7}}}},
        {"3.", "<tab>.", "off.", "Axis Status: 0F 01\n", nothing()},
        {"3.", "<tab>.", "off.", "Keyboard output mode is now 1.\n",
         RilvaneV4Message{message::KeyboardOutputMode{KeyboardOutputMode::Mode1}}},
        {"3.", "<tab>.", "off.", "Delimiter now set to ,.\n",
         RilvaneV4Message{message::Delimiter{Delimiter::Comma}}},
        {"3.", "<tab>.", "off.", "Serial Record Marker is now on.\n",
         RilvaneV4Message{message::SerialRecordMarker{SerialRecordMarker::On}}},
        {"3.", "<tab>.", "off.", "Axis 5 reports position  in MM\n",
         RilvaneV4Message{message::AxisSetting{4, ReportedUnits::Millimeters}}},
        {"3.", "<tab>.", "off.", "Scale direction for axis 1 is 1.\n",
         RilvaneV4Message{message::AxisSetting{0, ScaleDirection::Direction1}}},
        {"3.", "<tab>.", "off.", "Long ABS scale operation for axis 4 is Disabled.\n",
         RilvaneV4Message{message::AxisSetting{3, LongScaleUsage::Disabled}}},
        {"3.", "<tab>.", "off.", "Long scale operation for axis 4 Enabled.\n",
         Fails{"Failed to parse long scale usage"}},
        {"3.", "<tab>.", "off.", "Axis 6 output port is: Keyboard Only.\n",
         RilvaneV4Message{message::AxisSetting{5, OutputPort::KeyboardOnly}}},
        {"3.", "<tab>.", "off.", "Axis 2 linear multiplier value now 1.23456.\n",
         RilvaneV4Message{message::AxisSetting{1, LinearMultiplier{1.23456}}}},
        {"3.", "<tab>.", "off.", "Axis 2 Scaler value is 5.00000.\n",
         Fails{"Invalid linear multiplier"}},
        {"3.", "<tab>.", "off.", "Axis 7 Resolution is 2.\n",
         RilvaneV4Message{message::AxisSetting{6, DisplayResolution::Resolution2}}},
        {"3.", "<tab>.", "off.", "Keyboard Delimiter for axis 3, index: 2 is <ARROW_UP>.\n",
         RilvaneV4Message{message::AxisSetting{
             2, KeyboardDelimiters{{KeyboardDelimiter::Enter, KeyboardDelimiter::ArrowUp,
                                    KeyboardDelimiter::Comma}}}}},
        {"3.", "<tab>.", "off.", "Axis 3 Keyboard Delimiter 4 is now: <TAB>.\n",
         Fails{"Invalid keyboard delimiter index"}},
        {"3.", "<tab>.", "off.", "Output Mode = 7.\n", Fails{"Invalid Output mode"}},
    };
    for (const LineCase& row : cases) {
        SCOPED_TRACE("mode " + row.output_mode + ", delimiter " + row.delimiter + ", marker " +
                     row.record_marker + ": \"" + printable(row.bytes) + "\"");
        // The braces fill ReceiverReplies positionally with the output mode, delimiter and marker
        // answers. Every other answer keeps its default.
        auto fake = receiver({row.output_mode, row.delimiter, row.record_marker});
        RilvaneV4Device device = opened(fake);
        fake->send(row.bytes);
        expect_poll(device.poll(), row.expected);
        // Whatever the line gave, it is gone; nothing but an LF after a CR may stay behind.
        EXPECT_FALSE(fake->has_pending_input());
        // A second poll with nothing left to read must yield Nothing, which shows that each row's
        // line was consumed whole.
        auto next = device.poll();
        ASSERT_TRUE(next.has_value());
        EXPECT_TRUE(std::holds_alternative<message::Nothing>(*next));
    }
}

TEST(RilvaneV4Poll, RepliesUpdateTheReportedSettingsAndStatus) {
    ReceiverReplies replies;
    replies.status.reset();
    auto fake = receiver(replies);
    RilvaneV4Device device = opened(fake);
    ASSERT_FALSE(device.reported_status().has_value());

    // The new output mode changes how the next lines are read.
    fake->send("Output Mode now set to 2.\r\n1.5\t4\n");
    expect_poll<RilvaneV4Message>(device.poll(),
                                  RilvaneV4Message{message::OutputMode{OutputMode::Mode2}});
    EXPECT_EQ(device.reported_settings().output_mode, OutputMode::Mode2);
    expect_poll<RilvaneV4Message>(device.poll(), nothing());  // the LF after the CR
    expect_poll<RilvaneV4Message>(device.poll(), RilvaneV4Message{message::Position{3, 0.0015}});

    // Hex "FE" becomes 254 in the first mask, and reported_status is replaced by the new masks.
    fake->send("Axis Status: FE 01 03\n");
    expect_poll<RilvaneV4Message>(device.poll(),
                                  RilvaneV4Message{message::StatusReport{{0xFE, 1, 3}}});
    EXPECT_EQ(device.reported_status(), (AxisStatusMasks{0xFE, 1, 3}));

    fake->send("Axis 2 linear multiplier value now 1.23456.\n");
    ASSERT_TRUE(device.poll().has_value());
    EXPECT_DOUBLE_EQ(device.reported_settings().axis_settings[1].linear_multiplier, 1.23456);
}

// Each poll returns one complete line. The unterminated "3.5\tMM" stays buffered, and polls give
// Nothing until "\t3\n" completes it, which yields axis index 2 at 0.0035 m.
TEST(RilvaneV4Poll, OneLinePerPollAndIncompleteLinesWait) {
    auto fake = receiver();
    RilvaneV4Device device = opened(fake);
    fake->send("1.5\tMM\t1\n2.5\tMM\t2\n3.5\tMM");
    expect_poll<RilvaneV4Message>(device.poll(), RilvaneV4Message{message::Position{0, 0.0015}});
    expect_poll<RilvaneV4Message>(device.poll(), RilvaneV4Message{message::Position{1, 0.0025}});
    expect_poll<RilvaneV4Message>(device.poll(), nothing());
    expect_poll<RilvaneV4Message>(device.poll(), nothing());
    fake->send("\t3\n");
    expect_poll<RilvaneV4Message>(device.poll(), RilvaneV4Message{message::Position{2, 0.0035}});
}

// A failed read is printed to stdout and returned as a SerialError. The partial line read before
// the failure is kept, so the later "\n" completes it into a position.
TEST(RilvaneV4Poll, ReadErrorsAreReportedAndKeepTheBuffer) {
    auto fake = receiver();
    RilvaneV4Device device = opened(fake);
    fake->send("1.5\tMM\t1");
    expect_poll<RilvaneV4Message>(device.poll(), nothing());

    const IoError vanished{IoErrorKind::BrokenPipe, "Broken pipe"};
    fake->fail_next_read(vanished);
    ::testing::internal::CaptureStdout();
    auto failed = device.poll();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), SerialError(vanished));
    EXPECT_EQ(printed, "Read error: Broken pipe\n");

    fake->send("\n");
    expect_poll<RilvaneV4Message>(device.poll(), RilvaneV4Message{message::Position{0, 0.0015}});
}

// Runs idle polls and lists (poll number, bytes written) for every write they made.
std::vector<std::pair<int, std::string>> idle_writes(RilvaneV4Device& device, FakeDevice& fake,
                                                     int polls) {
    std::vector<std::pair<int, std::string>> sent;
    for (int i = 1; i <= polls; ++i) {
        // writes_since gives the writes made after index before, so each write is credited to the
        // poll that made it.
        const std::size_t before = fake.writes().size();
        auto result = device.poll();
        EXPECT_TRUE(result.has_value()) << "poll " << i;
        for (const std::string& write : writes_since(fake.writes(), before)) {
            sent.emplace_back(i, write);
        }
    }
    return sent;
}

// The default RilvaneV4Settings are queued after the eight "r n" commands. Each tenth idle poll
// sends the next one, so r 1 to r 8 go out at polls 10 to 80, E at 90 and O at 100. At poll 110
// "stat" is sent instead of a queued command, and KO follows at 120.
TEST(RilvaneV4Poll, IdleCadenceQueuedCommandsEveryTenthStatusAtTheHundredAndTenth) {
    auto fake = receiver();
    RilvaneV4Device device = opened(fake);
    fake->forget_reply("stat\n");  // keep every poll idle
    RilvaneV4Settings settings;
    device.write_settings(settings);

    const std::vector<std::pair<int, std::string>> kExpected{
        {10, "r 1\n"},   {20, "r 2\n"},   {30, "r 3\n"},  {40, "r 4\n"},   {50, "r 5\n"},
        {60, "r 6\n"},   {70, "r 7\n"},   {80, "r 8\n"},  {90, "E 1\n"},   {100, "O 0\n"},
        {110, "stat\n"}, {120, "KO 0\n"}, {130, "D 0\n"}, {220, "stat\n"},
    };
    auto sent = idle_writes(device, *fake, 220);
    // Between 130 and 220 the queue goes on every tenth poll; only the markers matter here.
    std::erase_if(sent, [](const auto& w) { return w.first > 130 && w.first < 220; });
    EXPECT_EQ(sent, kExpected);
}

// Polls that read data, even an incomplete line polled twice, do not count as idle. After nine
// idle polls and four polls with data, the next idle poll is the tenth and sends "r 1".
TEST(RilvaneV4Poll, PollsThatFindDataDoNotCount) {
    auto fake = receiver();
    RilvaneV4Device device = opened(fake);
    fake->forget_reply("stat\n");
    EXPECT_TRUE(idle_writes(device, *fake, 9).empty());
    fake->send("1.5\tMM\t1\n");
    expect_poll<RilvaneV4Message>(device.poll(), RilvaneV4Message{message::Position{0, 0.0015}});
    // An incomplete line is data too, however often it is polled.
    fake->send("Output Mode = 3");
    expect_poll<RilvaneV4Message>(device.poll(), nothing());
    expect_poll<RilvaneV4Message>(device.poll(), nothing());
    fake->send(".\n");
    expect_poll<RilvaneV4Message>(device.poll(),
                                  RilvaneV4Message{message::OutputMode{OutputMode::Mode3}});
    EXPECT_EQ(idle_writes(device, *fake, 1),
              (std::vector<std::pair<int, std::string>>{{1, "r 1\n"}}));
}

// With no status reported, the first 110 idle polls send only the eight queued commands and skip
// "stat". After a status reply arrives, the second run of 110 idle polls sends just "stat" at its
// 110th poll, since the queue is already empty.
TEST(RilvaneV4Poll, WithoutAReportedStatusNoStatusQueryUntilOneArrives) {
    ReceiverReplies replies;
    replies.status.reset();
    auto fake = receiver(replies);
    RilvaneV4Device device = opened(fake);
    auto sent = idle_writes(device, *fake, 110);
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(sent.back(), (std::pair<int, std::string>{80, "r 8\n"}));

    fake->send("Axis Status: 01 00 01\n");
    ASSERT_TRUE(device.poll().has_value());
    sent = idle_writes(device, *fake, 110);
    EXPECT_EQ(sent, (std::vector<std::pair<int, std::string>>{{110, "stat\n"}}));
}

// The tenth idle poll tries to write "r 1". The write fails and its error is returned, and "r 1"
// has already left the queue, so "r 2" is now at the front.
TEST(RilvaneV4Poll, AFailedWriteLosesTheCommand) {
    auto fake = receiver();
    RilvaneV4Device device = opened(fake);
    idle_writes(device, *fake, 9);
    const IoError gone{IoErrorKind::BrokenPipe, "Broken pipe"};
    fake->fail_next_write(gone);
    auto failed = device.poll();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), SerialError(gone));
    EXPECT_EQ(device.command_queue().front(), "r 2\n");
}

// write_settings keeps the eight "r n" commands first and appends the receiver-wide set commands
// E, O, KO, D, M and T. It then appends nine commands per axis: U, S, G, OP, LM, DR and three KD
// slots.
TEST(RilvaneV4WriteSettings, QueuesTheSetCommandsInOrder) {
    auto fake = receiver();
    RilvaneV4Device device = opened(fake);
    const std::size_t writes_after_open = fake->writes().size();
    const RilvaneV4Settings before = device.reported_settings();

    // The defaults of auto-configuration.
    RilvaneV4Settings settings = rilvane_v4_auto_settings();
    // One axis apart, to see where each axis's values go.
    settings.axis_settings[6] = RilvaneV4AxisSettings{
        0.123456,
        {KeyboardDelimiter::ArrowLeft, KeyboardDelimiter::Space, KeyboardDelimiter::Tab},
        DisplayResolution::Resolution1,
        ReportedUnits::Inches,
        OutputPort::KeyboardOnly,
        ScaleDirection::Direction1,
        LongScaleUsage::Enabled};
    device.write_settings(settings);

    // The auto settings give the values here, such as O 3 and U 2. Axis 7's overrides show up in
    // its own block, for example ArrowLeft as delimiter code 5.
    std::vector<std::string> expected{"r 1\n",  "r 2\n", "r 3\n", "r 4\n", "r 5\n",
                                      "r 6\n",  "r 7\n", "r 8\n", "E 1\n", "O 3\n",
                                      "KO 0\n", "D 0\n", "M 0\n", "T 0\n"};
    for (int n = 1; n <= 8; ++n) {
        if (n == 7) {
            // The multiplier is written with five decimals, so 0.123456 becomes "0.12346".
            for (const char* command :
                 {"U 7 1\n", "S 7 1\n", "G 7 1\n", "OP 7 2\n", "LM 7 0.12346\n", "DR 7 1\n",
                  "KD 7 1 5\n", "KD 7 2 2\n", "KD 7 3 1\n"}) {
                expected.push_back(command);
            }
            continue;
        }
        for (const std::string& command :
             {fmt::format("U {} 2\n", n), fmt::format("S {} 0\n", n), fmt::format("G {} 0\n", n),
              fmt::format("OP {} 0\n", n), fmt::format("LM {} 1.00000\n", n),
              fmt::format("DR {} 3\n", n), fmt::format("KD {} 1 8\n", n),
              fmt::format("KD {} 2 0\n", n), fmt::format("KD {} 3 0\n", n)}) {
            expected.push_back(command);
        }
    }
    EXPECT_EQ(
        std::vector<std::string>(device.command_queue().begin(), device.command_queue().end()),
        expected);
    // The count is 8 queued reads + 6 receiver-wide commands + 8 × 9 axis commands = 86.
    EXPECT_EQ(device.command_queue().size(), 8u + 78u);
    // Nothing is sent, and the reported settings stay as the receiver reported them.
    EXPECT_EQ(fake->writes().size(), writes_after_open);
    EXPECT_EQ(device.reported_settings(), before);
}

TEST(RilvaneV4WriteSettings, EchoOnMarkerOffAndMultipliersOfOne) {
    auto fake = receiver();
    RilvaneV4Device device = opened(fake);
    RilvaneV4Settings settings;
    settings.echo_mode = EchoMode::On;
    settings.record_marker = SerialRecordMarker::Off;
    device.write_settings(settings);
    // The first eight entries are the "r n" commands from opening, so queued[0] is the echo
    // command and queued[4] is the marker command.
    const std::vector<std::string> queued(device.command_queue().begin() + 8,
                                          device.command_queue().end());
    EXPECT_EQ(queued[0], "E 1\n");
    EXPECT_EQ(queued[4], "M 0\n");
    // A default-constructed settings object has a multiplier of 1 on every axis, so each axis gets
    // "LM n 1.00000".
    std::vector<std::string> multipliers;
    std::copy_if(queued.begin(), queued.end(), std::back_inserter(multipliers),
                 [](const std::string& c) { return c.starts_with("LM "); });
    EXPECT_EQ(multipliers,
              (std::vector<std::string>{"LM 1 1.00000\n", "LM 2 1.00000\n", "LM 3 1.00000\n",
                                        "LM 4 1.00000\n", "LM 5 1.00000\n", "LM 6 1.00000\n",
                                        "LM 7 1.00000\n", "LM 8 1.00000\n"}));
}

}  // namespace
}  // namespace orvex_hardware::devices::rilvane_v4
