// The Rilvane V3 receiver against an in-memory port: the opening exchange with its transmitter
// list, what polls make of each kind of line, the idle countdown, and the queued settings.

#include "orvex_hardware/devices/rilvane_v3.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "devices/auto_settings.hpp"
#include "devices/device_scripts.hpp"
#include "devices/fake_opening.hpp"
#include "devices/poll_expect.hpp"
#include "support/fake_serial.hpp"

namespace orvex_hardware::devices::rilvane_v3 {
namespace {

using namespace orvex_hardware::devices::test;
using orvex_hardware::testing::FakeDevice;

// Drives the Rilvane V3 device over an in-memory fake that answers as a scripted receiver with CR
// line ends. Opening tests check the order of queries, how the transmitter list decides which axes
// are asked about, and the errors from bad or silent replies. Poll tests open a fresh device for
// each row and check what one line becomes, and the idle test counts polls between sends. The
// settings tests read the queue that write_settings fills behind the eight position requests.
// receiver, open_on and opened are the shared setup, and communication_failed builds the error
// that wraps a failure with port and baud.
constexpr const char* kPortName = "COM7";
constexpr SerialBaudRate kBaud = SerialBaudRate::B2400;

using ReceiverReplies = RilvaneV3Script;

// Each call gives a new fake, so tests never share replies or writes.
std::shared_ptr<FakeDevice> receiver(const ReceiverReplies& replies = {}) {
    auto device = std::make_shared<FakeDevice>();
    add_replies(*device, rilvane_v3_script(replies), "\r");
    return device;
}

platform::Result<RilvaneV3Device, ConnectionError> open_on(std::shared_ptr<FakeDevice> device) {
    return open_fake<RilvaneV3Device>(std::move(device), kPortName, kBaud);
}

// Unlike open_on, gives the device itself, for tests whose opening must succeed.
RilvaneV3Device opened(std::shared_ptr<FakeDevice> device) {
    return opened_fake<RilvaneV3Device>(std::move(device), kPortName, kBaud);
}

ConnectionError communication_failed(SerialError source) {
    return SerialPortCommunicationFailed{kPortName, kBaud, std::move(source)};
}

TEST(RilvaneV3Open, AsksForTheSettingsTheTransmittersAndTheProgrammedAxes) {
    auto fake = receiver();
    RilvaneV3Device device = opened(fake);

    // Two bare CRs, the general queries and the transmitter list come first. Direction, long-scale
    // and units follow only for axes 1, 4 and 8, whose transmitters are programmed, and the
    // association query comes last.
    const std::vector<std::string> kExpected{
        "\r",    "\r",    "v\r",   "o\r",   "d\r",   "e\r",   "m\r",   "t\r",   "f\r",   "l\r",
        "u 1\r", "s 1\r", "g 1\r", "u 4\r", "s 4\r", "g 4\r", "u 8\r", "s 8\r", "g 8\r", "a\r"};
    EXPECT_EQ(fake->writes(), kExpected);
    EXPECT_EQ(device.firmware_version(), "3.0");

    RilvaneV3Settings settings;
    settings.echo_mode = EchoMode::On;
    settings.record_marker = SerialRecordMarker::Off;
    settings.output_mode = OutputMode::Mode3;
    settings.terminator = Terminator::Cr;
    settings.delimiter = '\t';
    settings.rf_channel = RfChannel::Channel12;
    settings.axis_settings[0] = RilvaneV3AxisSettings{
        ScaleDirection::Direction1, LongScaleUsage::Disabled, ReportedUnits::Millimeters};
    settings.axis_settings[3] = RilvaneV3AxisSettings{
        ScaleDirection::Direction0, LongScaleUsage::Disabled, ReportedUnits::Inches};
    settings.axis_settings[7] = RilvaneV3AxisSettings{
        ScaleDirection::Direction0, LongScaleUsage::Enabled, ReportedUnits::Millimeters};
    // Only indexes 0, 3 and 7 hold axis settings, matching the axes asked about above.
    EXPECT_EQ(device.settings(), settings);
    EXPECT_EQ(device.association_mode(), AssociationMode::Enabled);
    using T = TransmitterType;
    EXPECT_EQ(device.transmitter_types(),
              (std::array<T, 8>{T::Encoder, T::Unprogrammed, T::Unprogrammed, T::Spc,
                                T::Unprogrammed, T::Unprogrammed, T::Unprogrammed, T::Encoder}));
    // Position requests end in LF.
    EXPECT_EQ(device.command_queue(), (CommandQueue{"r 1\n", "r 2\n", "r 3\n", "r 4\n", "r 5\n",
                                                    "r 6\n", "r 7\n", "r 8\n"}));
}

TEST(RilvaneV3Open, NoProgrammedTransmitterNoAxisQueries) {
    ReceiverReplies replies;
    replies.transmitters.clear();
    // Listed from axis 8 down to 1, all unprogrammed, so no per-axis query is sent and the
    // association query directly follows the list.
    for (int n = 8; n >= 1; --n) {
        replies.transmitters += fmt::format("Axis {} unprogrammed\r", n);
    }
    auto fake = receiver(replies);
    RilvaneV3Device device = opened(fake);
    for (const auto& axis : device.settings().axis_settings) {
        EXPECT_FALSE(axis.has_value());
    }
    EXPECT_EQ(fake->writes().back(), "a\r");
    EXPECT_EQ(fake->writes()[fake->writes().size() - 2], "l\r");
}

TEST(RilvaneV3Open, TransmitterListLineByLine) {
    ReceiverReplies replies;
    // Unknown lines and CR LF endings are passed over; a later line for an axis wins; the bytes
    // after the completing line answer the first axis query.
    replies.transmitters =
        "l\r\nAxis 2 SPC Type\r\nNo transmitter associated with ID.\rAxis 2 unprogrammed\r"
        "Axis 1 unprogrammed\rAxis 3 unprogrammed\rAxis 4 unprogrammed\rAxis 5 unprogrammed\r"
        "Axis 6 unprogrammed\rAxis 7 unprogrammed\rAxis 8 SPC Type\r"
        "Axis 8 reports position in Inches.\r";
    auto fake = receiver(replies);
    // With no scripted answer to "u 8", the line left over after the list must be what answers it,
    // which gives Inches.
    fake->forget_reply("u 8\r");
    RilvaneV3Device device = opened(fake);
    // Axis 2 was first SPC and then unprogrammed, and the later line wins.
    EXPECT_EQ(device.transmitter_types()[1], TransmitterType::Unprogrammed);
    EXPECT_EQ(device.transmitter_types()[7], TransmitterType::Spc);
    ASSERT_TRUE(device.settings().axis_settings[7].has_value());
    EXPECT_EQ(device.settings().axis_settings[7]->reported_units, ReportedUnits::Inches);
}

TEST(RilvaneV3Open, TransmitterListFailures) {
    const SerialError timeout = parse_error("Timeout waiting for response");

    ReceiverReplies malformed;
    malformed.transmitters = "Axis 1 unprogrammed\rAxis 3 has not reported\r";
    // A status the list does not know fails the opening instead of being passed over.
    EXPECT_EQ(open_on(receiver(malformed)).error(),
              communication_failed(parse_error("Invalid Transmitter Type")));

    // 32 lines that leave the list incomplete.
    ReceiverReplies endless;
    endless.transmitters.clear();
    for (int i = 0; i < 40; ++i) {
        // Eight more lines than the limit above, all for axis 1, so the list never becomes
        // complete.
        endless.transmitters += "Axis 1 unprogrammed\r";
    }
    EXPECT_EQ(open_on(receiver(endless)).error(), communication_failed(timeout));

    // The bounded wait: a silent receiver, one that never sends CR, and one whose reads fail.
    ReceiverReplies silent;
    silent.transmitters.clear();
    auto mute = receiver(silent);
    EXPECT_EQ(open_on(mute).error(), communication_failed(timeout));
    // The silent wait is bounded in read attempts too: no more than 400 reads.
    EXPECT_LE(mute->read_calls(), 400u);

    auto line_feeds = receiver();
    // Lines ending only in LF never complete a list line, so the list times out.
    line_feeds->reply("l\r", "Axis 1 unprogrammed\nAxis 2 unprogrammed\n");
    EXPECT_EQ(open_on(line_feeds).error(), communication_failed(timeout));
}

TEST(RilvaneV3Open, FailingReadsDuringTheTransmitterListEndAfterABoundedWait) {
    // A port that breaks right after the list is asked for: the list drops read errors, so
    // only its bound ends the wait.
    class BreakingOpener final : public platform::serial::Opener {
      public:
        explicit BreakingOpener(std::shared_ptr<FakeDevice> device) : device_(std::move(device)) {}
        platform::Result<std::unique_ptr<platform::serial::Port>, platform::serial::OpenError> open(
            const std::string&, std::uint32_t) const override {
            // Each open wraps the shared fake in a port that can break.
            return std::unique_ptr<platform::serial::Port>(std::make_unique<Breaking>(device_));
        }

      private:
        class Breaking final : public platform::serial::Port {
          public:
            explicit Breaking(std::shared_ptr<FakeDevice> device) : port_(std::move(device)) {}
            platform::Result<std::size_t, IoError> read(std::span<std::uint8_t> into) override {
                if (broken_) {
                    return platform::err(IoError{IoErrorKind::BrokenPipe, "Broken pipe"});
                }
                return port_.read(into);
            }
            platform::Result<void, IoError> write_all(
                std::span<const std::uint8_t> bytes) override {
                // Breaks on the two-byte write starting with 'l', the list query "l\r"; once
                // broken it stays broken, and writes still go through.
                broken_ = broken_ || (bytes.size() == 2 && bytes[0] == 'l');
                return port_.write_all(bytes);
            }
            platform::Result<void, IoError> drain() override { return port_.drain(); }

          private:
            orvex_hardware::testing::FakePort port_;
            bool broken_ = false;
        };
        std::shared_ptr<FakeDevice> device_;
    };
    ReceiverReplies silent;
    silent.transmitters.clear();
    BreakingOpener opener(receiver(silent));
    auto result = RilvaneV3Device::open(opener, kPortName, kBaud);
    ASSERT_FALSE(result.has_value());
    // The result is a timeout parse error, not the BrokenPipe, since read errors during the list
    // are dropped.
    EXPECT_EQ(result.error(), communication_failed(parse_error("Timeout waiting for response")));
}

TEST(RilvaneV3Open, EveryQueryMustSucceed) {
    auto period = receiver();
    // A trailing period makes the terminator reply invalid, and any failed query fails the
    // opening.
    period->reply("t\r", "Terminator = <CR/LF>.\r");
    EXPECT_EQ(open_on(period).error(),
              communication_failed(parse_error("Invalid Terminator mode")));

    auto no_association = receiver();
    no_association->forget_reply("a\r");
    // Without an association answer, the opening fails with a timed-out IoError whose text names
    // the firmware version response.
    EXPECT_EQ(open_on(no_association).error(),
              communication_failed(
                  IoError{IoErrorKind::TimedOut, "Timeout waiting for firmware version response"}));

    auto bad_axis = receiver();
    bad_axis->reply("s 4\r", "Scale direction for axis 4 is 1.\r");
    EXPECT_EQ(open_on(bad_axis).error(),
              communication_failed(parse_error("Invalid Scale Direction Mode")));

    auto v4 = std::make_shared<FakeDevice>();
    v4->reply("v\n", "Tarvimox RF Receiver 2.10\n");
    // A fake that answers only a version query ending in LF, with version 2.10, is refused as
    // another kind of device rather than with a communication failure.
    EXPECT_EQ(open_on(v4).error(), ConnectionError(DeviceNotTarvimoxDevice{kPortName, kBaud}));
}

// One poll row: the receiver's output mode, delimiter and marker as its script reports them, the
// bytes sent after opening, and the expected result.
struct LineCase {
    std::string output_mode;
    std::string delimiter;
    std::string record_marker;
    std::string bytes;
    PollExpected<RilvaneV3Message> expected;
};

RilvaneV3Message nothing() {
    return message::Nothing{};
}
RilvaneV3Message unrecognized(std::string text) {
    return message::Unrecognized{std::move(text)};
}
// The axis is zero-based and the value is already in metres, e.g. 12.5 IN on axis 2 is position(1,
// 0.3175).
RilvaneV3Message position(std::uint8_t axis, double metres) {
    return message::Position{axis, metres};
}

// Modes 3 and 4 need a unit field and mode 2 has none, while a mode 0 or 1 line gives
// Unrecognized. An axis past 8 and a two-digit axis fail with different texts, and an infinite
// value is refused. The text "o" is passed over when it ends in LF but reported when it ends in
// CR.
TEST(RilvaneV3Poll, WhatEachLineBecomes) {
    const LineCase cases[] = {
        {"3", "<tab>", "off", "12.5\tIN\t2\r", position(1, 0.3175)},
        {"3", "<tab>", "off", "12.5\tFT\t2\r", Fails{"Invalid units in position message."}},
        {"4", "<tab>", "off", "12.5\tMM\t8\r", position(7, 0.0125)},
        {"4", "<tab>", "off", "12.5\tIN\t9\r", Fails{"Invalid Axis Index"}},
        {"2", "<space>", "off", "-3.000 1\r", position(0, -0.003)},
        {"2", "<space>", "off", "-3.000 9\r", Fails{"Invalid Axis Index"}},
        {"2", "<space>", "off", "-3.000 12\r", Fails{"Invalid Axis Index string"}},
        {"2", "<space>", "off", "abc 1\r", Fails{"Invalid floating point number"}},
        {"2", "<space>", "off", "INF 1\r", Fails{"Invalid floating point number"}},
        {"2", "<space>", "off", "1\x80 1\r", NotUtf8{}},
        {"3", ",", "on", "*,1.5,MM,8\r", position(7, 0.0015)},
        {"3", ",", "off", "1.5,,MM,8\r", unrecognized("1.5,,MM,8")},
        {"0", "<tab>", "off", "1.5\t1\r", unrecognized("1.5\t1")},
        {"1", "<tab>", "off", "1.5\t1\r", unrecognized("1.5\t1")},
        // Echoes and the notice.
        {"3", "<tab>", "off", "r 3\r", nothing()},
        {"3", "<tab>", "off", "o\n", nothing()},
        {"3", "<tab>", "off", "  l\n", nothing()},
        {"3", "<tab>", "off", "F  0\r", nothing()},
        {"3", "<tab>", "off", "o\r", unrecognized("o")},
        {"3", "<tab>", "off", "No transmitter associated with ID.\r", nothing()},
        {"3", "<tab>", "off", "\r", nothing()},
        // Replies are reported, not stored.
        {"3", "<tab>", "off", "Output Mode now set to 2\r",
         RilvaneV3Message{message::OutputMode{OutputMode::Mode2}}},
        {"3", "<tab>", "off", "Delimiter = <space>\r", RilvaneV3Message{message::Delimiter{32}}},
        {"3", "<tab>", "off", "Delimiter = ,\r", RilvaneV3Message{message::Delimiter{','}}},
        {"3", "<tab>", "off", "Echo Mode now set to off\r",
         RilvaneV3Message{message::EchoMode{EchoMode::Off}}},
        {"3", "<tab>", "off", "Marker Mode = on.\r",
         RilvaneV3Message{message::SerialRecordMarker{SerialRecordMarker::On}}},
        {"3", "<tab>", "off", "Terminator now set to <CR/LF>\r",
         RilvaneV3Message{message::Terminator{Terminator::CrLf}}},
        {"3", "<tab>", "off", "Associate Transmitters (Learning) is disabled.\r",
         RilvaneV3Message{message::AssociationMode{AssociationMode::Disabled}}},
        {"3", "<tab>", "off", "RF channel selection is 15.\r",
         RilvaneV3Message{message::RfChannel{RfChannel::Channel15}}},
        {"3", "<tab>", "off", "RF channel selection is 16.\r", Fails{"Invalid Channel Selection"}},
        {"3", "<tab>", "off", "RF channel selection is 07.\r", Fails{"Invalid Channel Selection"}},
        {"3", "<tab>", "off", "Axis 2 reports position in DRO defined units.\r",
         RilvaneV3Message{message::AxisSetting{1, ReportedUnits::DroDefined}}},
        {"3", "<tab>", "off", "Scale direction for axis 2 is 1\r",
         RilvaneV3Message{message::AxisSetting{1, ScaleDirection::Direction1}}},
        {"3", "<tab>", "off", "Scale direction for axis 2 is 1.\r",
         Fails{"Invalid Scale Direction Mode"}},
        {"3", "<tab>", "off", "Long scale operation for axis 8 is Disabled\r",
         RilvaneV3Message{message::AxisSetting{7, LongScaleUsage::Disabled}}},
        {"3", "<tab>", "off", "Axis 3 SPC Type\r",
         RilvaneV3Message{message::TransmitterType{2, TransmitterType::Spc}}},
        {"3", "<tab>", "off", "Axis 3 has not reported\r", Fails{"Invalid Transmitter Type"}},
        {"3", "<tab>", "off", "Axis 0 unprogrammed\r", Fails{"Invalid Axis Index"}},
        {"3", "<tab>", "off", "Axis 9 reports position in MM.\r", Fails{"Invalid Axis Index"}},
        {"3", "<tab>", "off", "Hello\xc3\r", NotUtf8{}},
    };
    for (const LineCase& row : cases) {
        SCOPED_TRACE("mode " + row.output_mode + ", delimiter " + row.delimiter + ", marker " +
                     row.record_marker + ": \"" + printable(row.bytes) + "\"");
        ReceiverReplies replies;
        replies.output_mode = row.output_mode;
        replies.delimiter = row.delimiter;
        replies.record_marker = row.record_marker;
        auto fake = receiver(replies);
        // Each row opens a fresh device, so the settings of one row never reach another.
        RilvaneV3Device device = opened(fake);
        fake->send(row.bytes);
        expect_poll(device.poll(), row.expected);
        // One poll must take the whole line, its ending included.
        EXPECT_FALSE(fake->has_pending_input());
    }
}

TEST(RilvaneV3Poll, LinesAreReadWithTheSettingsOfTheOpening) {
    auto fake = receiver();
    RilvaneV3Device device = opened(fake);
    fake->send("Output Mode now set to 2\r\n1.5\t4\r1.5\tMM\t4\r");
    expect_poll<RilvaneV3Message>(device.poll(),
                                  RilvaneV3Message{message::OutputMode{OutputMode::Mode2}});
    // The reply changed nothing stored, and later lines are still read as output mode 3, so a line
    // without units is Unrecognized.
    EXPECT_EQ(device.settings().output_mode, OutputMode::Mode3);
    expect_poll<RilvaneV3Message>(device.poll(), nothing());  // the LF after the CR
    expect_poll<RilvaneV3Message>(device.poll(), unrecognized("1.5\t4"));
    expect_poll<RilvaneV3Message>(device.poll(), position(3, 0.0015));
}

TEST(RilvaneV3Poll, IdleCountdownOfFive) {
    auto fake = receiver();
    RilvaneV3Device device = opened(fake);
    std::vector<std::pair<int, std::string>> sent;
    // Sends come at polls 6, 12, 18 and so on: five idle polls count down, and the sixth writes
    // the head of the queue.
    for (int i = 1; i <= 60; ++i) {
        const std::size_t before = fake->writes().size();
        ASSERT_TRUE(device.poll().has_value());
        if (i == 20) {
            // A poll that finds data neither counts nor resets the countdown.
            fake->send("1.5\tMM\t1\r");
            ASSERT_TRUE(device.poll().has_value());
        }
        // Each write is tagged with the number of the poll that made it.
        for (const std::string& write : writes_since(fake->writes(), before)) {
            sent.emplace_back(i, write);
        }
    }
    const std::vector<std::pair<int, std::string>> kExpected{
        {6, "r 1\n"},  {12, "r 2\n"}, {18, "r 3\n"}, {24, "r 4\n"},
        {30, "r 5\n"}, {36, "r 6\n"}, {42, "r 7\n"}, {48, "r 8\n"}};
    EXPECT_EQ(sent, kExpected);

    // A failed send loses its command ("O 0") and leaves the countdown at 0: the very next idle
    // poll sends the command after it.
    RilvaneV3Settings settings;
    // Default-constructed settings queue their commands, "O 0" first and "D \t\r" after it.
    device.write_settings(settings);
    // The sixth poll after these is the one that writes, and its write is made to fail.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(device.poll().has_value());
    }
    const IoError gone{IoErrorKind::BrokenPipe, "Broken pipe"};
    fake->fail_next_write(gone);
    auto failed = device.poll();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), SerialError(gone));
    const std::size_t before = fake->writes().size();
    ASSERT_TRUE(device.poll().has_value());
    // Sent on the very next poll, with no new countdown.
    EXPECT_EQ(writes_since(fake->writes(), before), (std::vector<std::string>{"D \t\r"}));
}

TEST(RilvaneV3WriteSettings, QueuesTheSetCommandsInOrder) {
    auto fake = receiver();
    RilvaneV3Device device = opened(fake);
    const std::size_t writes_after_open = fake->writes().size();
    const RilvaneV3Settings before = device.settings();

    // The defaults of auto-configuration.
    device.write_settings(rilvane_v3_auto_settings());

    // General commands come first, then direction, long scale and units for each axis from 1 to 8;
    // the channel is padded to two columns.
    std::vector<std::string> expected{"O 3\r", "D \t\r", "E 1\r", "M 0\r", "T 0\r", "F  0\r"};
    for (int n = 1; n <= 8; ++n) {
        expected.push_back(fmt::format("U {} 0\r", n));
        expected.push_back(fmt::format("S {} 0\r", n));
        expected.push_back(fmt::format("G {} 0\r", n));
    }
    // Skips the eight position requests queued at opening.
    const std::vector<std::string> queued(device.command_queue().begin() + 8,
                                          device.command_queue().end());
    EXPECT_EQ(queued, expected);
    EXPECT_EQ(queued.size(), 30u);
    // Queuing writes nothing and leaves the stored settings as the opening read them.
    EXPECT_EQ(fake->writes().size(), writes_after_open);
    EXPECT_EQ(device.settings(), before);
}

TEST(RilvaneV3WriteSettings, OnlyPresentAxesChannelsAndDelimiterBytes) {
    auto fake = receiver();
    RilvaneV3Device device = opened(fake);
    RilvaneV3Settings settings;
    settings.echo_mode = EchoMode::Off;
    settings.record_marker = SerialRecordMarker::On;
    settings.output_mode = OutputMode::Mode4;
    settings.terminator = Terminator::Asterisk;
    settings.delimiter = 0xE9;  // written as its character, in UTF-8
    settings.rf_channel = RfChannel::Channel15;
    settings.axis_settings[1] = RilvaneV3AxisSettings{
        ScaleDirection::Direction1, LongScaleUsage::Enabled, ReportedUnits::DroDefined};
    // Only axis index 1 is set, so only axis 2's three commands follow the general ones.
    device.write_settings(settings);
    const std::vector<std::string> queued(device.command_queue().begin() + 8,
                                          device.command_queue().end());
    // Mode 4, the delimiter as its two UTF-8 bytes, echo off as 0, marker on as 1, Asterisk as 5,
    // channel 15 filling both columns, and DRO-defined units as 2.
    EXPECT_EQ(queued, (std::vector<std::string>{"O 4\r", "D \xc3\xa9\r", "E 0\r", "M 1\r", "T 5\r",
                                                "F 15\r", "U 2 2\r", "S 2 1\r", "G 2 1\r"}));
}

}  // namespace
}  // namespace orvex_hardware::devices::rilvane_v3
