// The Daskel V3 multiplexer against an in-memory port: the opening exchange, its own position
// layouts and echo handling, the idle cadence, and the queued settings.

#include "orvex_hardware/devices/daskel_v3.hpp"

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

namespace orvex_hardware::devices::daskel_v3 {
namespace {

using namespace orvex_hardware::devices::test;
using orvex_hardware::testing::FakeDevice;

// The same name and baud go to the fake opener and to Device::open, and they reappear inside the
// expected errors, so every test must use these two constants.
constexpr const char* kPortName = "/dev/ttyUSB0";
constexpr SerialBaudRate kBaud = SerialBaudRate::B19200;

// Passing std::nullopt as status leaves "stat" out of the script, so the fake never answers the
// status query; every command and reply is ended by "\n".
std::shared_ptr<FakeDevice> multiplexer(const std::string& delimiter = "<tab>.",
                                        std::optional<std::string> status = "Axis Status: 5") {
    auto device = std::make_shared<FakeDevice>();
    add_replies(*device, daskel_v3_script({delimiter, std::move(status)}), "\n");
    return device;
}

platform::Result<DaskelV3Device, ConnectionError> open_on(std::shared_ptr<FakeDevice> device) {
    return open_fake<DaskelV3Device>(std::move(device), kPortName, kBaud);
}

// A failed open aborts the whole test binary, so tests that expect the open to fail use open_on
// instead.
DaskelV3Device opened(std::shared_ptr<FakeDevice> device) {
    return opened_fake<DaskelV3Device>(std::move(device), kPortName, kBaud);
}

TEST(DaskelV3Open, AsksForEverySettingInOrderAndKeepsTheAnswers) {
    auto fake = multiplexer();
    DaskelV3Device device = opened(fake);

    std::vector<std::string> expected{"\n", "\n", "v\n", "e\n", "o\n", "d\n", "m\n", "t\n"};
    for (int n = 1; n <= 3; ++n) {
        for (const char* read : {"u", "s", "g", "lm", "dr", "es"}) {
            expected.push_back(fmt::format("{} {}\n", read, n));
        }
    }
    expected.push_back("stat\n");
    EXPECT_EQ(fake->writes(), expected);
    EXPECT_EQ(fake->writes().size(), 3u + 24u);
    // The version is the last word of the script's reply "Daskel 3 1.4".
    EXPECT_EQ(device.firmware_version(), "1.4");

    // Every value below is traced from the script, where axis n answers multiplier n.5, resolution
    // n + 1, sensitivity n and direction n % 2. Axis 2 alone reports Inches, and axis 3 alone has
    // long scale enabled, which gives axis 1 = {1.5, 2, 1, MM, 1, off}.
    DaskelV3Settings settings;
    settings.echo_mode = EchoMode::Off;
    settings.output_mode = OutputMode::Mode1;
    settings.delimiter = Delimiter::Tab;
    settings.record_marker = SerialRecordMarker::On;
    settings.terminator = Terminator::LfCr;
    settings.axis_settings[0] = {1.5,
                                 DisplayResolution::Resolution2,
                                 EncoderSensitivity::Sensitivity1,
                                 ReportedUnits::Millimeters,
                                 ScaleDirection::Direction1,
                                 LongScaleUsage::Disabled};
    settings.axis_settings[1] = {2.5,
                                 DisplayResolution::Resolution3,
                                 EncoderSensitivity::Sensitivity2,
                                 ReportedUnits::Inches,
                                 ScaleDirection::Direction0,
                                 LongScaleUsage::Disabled};
    settings.axis_settings[2] = {3.5,
                                 DisplayResolution::Resolution4,
                                 EncoderSensitivity::Sensitivity3,
                                 ReportedUnits::Millimeters,
                                 ScaleDirection::Direction1,
                                 LongScaleUsage::Enabled};
    EXPECT_EQ(device.reported_settings(), settings);
    EXPECT_EQ(device.reported_status(), 5);
    // Opening leaves one "r" command per axis queued; the idle cadence test sends them later, at
    // polls 10, 20 and 30.
    EXPECT_EQ(device.command_queue(), (CommandQueue{"r 1\n", "r 2\n", "r 3\n"}));
}

// The open fails with a timeout once the status query goes unanswered, even though every other
// read succeeded.
TEST(DaskelV3Open, AMultiplexerMustAnswerTheStatusQuery) {
    auto silent = open_on(multiplexer("<tab>.", std::nullopt));
    ASSERT_FALSE(silent.has_value());
    EXPECT_EQ(
        silent.error(),
        ConnectionError(SerialPortCommunicationFailed{
            kPortName, kBaud,
            IoError{IoErrorKind::TimedOut, "Timeout waiting for firmware version response"}}));

    // A status answer that is present but not a digit is a parse error rather than a timeout.
    auto garbled = open_on(multiplexer("<tab>.", "Axis Status: x"));
    EXPECT_EQ(garbled.error(), ConnectionError(SerialPortCommunicationFailed{
                                   kPortName, kBaud, parse_error("Invalid u8 in axis status")}));
}

TEST(DaskelV3Open, Failures) {
    auto receiver = std::make_shared<FakeDevice>();
    // A receiver's version reply is enough to reject the device before any other command is sent.
    receiver->reply("v\n", "Tarvimox RF Receiver 2.10\n");
    EXPECT_EQ(open_on(receiver).error(),
              ConnectionError(DeviceNotTarvimoxDevice{kPortName, kBaud}));

    auto rejecting = multiplexer();
    rejecting->reply("g 2\n", "Long ABS scale operation for axis 2 is Maybe.\n");
    EXPECT_EQ(open_on(rejecting).error(),
              ConnectionError(SerialPortCommunicationFailed{
                  kPortName, kBaud, parse_error("Invalid Long Scale Usage")}));
    // The open stops at the first reply it cannot parse, so no command after "g 2" is written.
    EXPECT_EQ(rejecting->writes().back(), "g 2\n");

    // The receiver's form of the reply is not the multiplexer's: it goes unanswered.
    auto receiver_form = multiplexer();
    // The lm reply in the scaler form never matches, so the open ends in an I/O error rather than
    // a parse error.
    receiver_form->reply("lm 1\n", "Axis 1 Scaler value is 1.00000.\n");
    auto result = open_on(receiver_form);
    ASSERT_FALSE(result.has_value());
    const auto* failed = std::get_if<SerialPortCommunicationFailed>(&result.error());
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(is_io_error(failed->source));
}

// One poll case: the delimiter reply given at open, the raw bytes the fake then sends, and what
// the first poll must return.
struct LineCase {
    std::string delimiter;
    std::string bytes;
    PollExpected<DaskelV3Message> expected;
};

DaskelV3Message nothing() {
    return message::Nothing{};
}
DaskelV3Message unrecognized(std::string text) {
    return message::Unrecognized{std::move(text)};
}
// The axis is zero-based and the value is in metres: "12.5\t2" is 12.5 mm on axis 2, so
// position(1, 0.0125).
DaskelV3Message position(std::uint8_t axis, double metres) {
    return message::Position{axis, metres};
}

TEST(DaskelV3Poll, WhatEachLineBecomes) {
    // Inch values are scaled by 0.0254, so 12.5 IN gives 0.3175 and 3.5 IN gives 0.0889. Fields
    // after the axis are ignored. Axis "4" fails as an index, "12" fails as an index string, and
    // lowercase "in" leaves the line unrecognized.
    const LineCase cases[] = {
        // Layouts; the output mode and record marker read at open do not matter.
        {"<tab>.", "12.5\t2\n", position(1, 0.0125)},
        {"<tab>.", "12.5\tIN\t2\n", position(1, 0.3175)},
        {"<tab>.", "*\t12.5\t2\n", position(1, 0.0125)},
        {",.", "*,3.5,IN,1\n", position(0, 0.0889)},
        {",.", "3.5,IN,1\n", position(0, 0.0889)},
        {",.", "*,3.5,MM,1\n", position(0, 0.0035)},
        {",.", "3.5,MM,1,X,Y\n", position(0, 0.0035)},
        {",.", "3.5,IN,3,\n", position(2, 0.0889)},
        // "*" first makes it value and axis.
        {",.", "*,1.5,MM\n", Fails{"Invalid axis index string"}},
        {"<space>.", "-1.0 MM 3 X\n", position(2, -0.001)},
        {"<space>.", "1.0 MM 4\n", Fails{"Invalid axis index"}},
        {"<space>.", "1.0 MM 12\n", Fails{"Invalid axis index string"}},
        {"<space>.", "abc 1\n", Fails{"Invalid floating point number"}},
        {"<space>.", "nan MM 1\n", Fails{"Invalid floating point number"}},
        {"<space>.", "1.0 in 1\n", unrecognized("1.0 in 1")},
        {"<space>.", "Terminator = *.\n",
         DaskelV3Message{message::Terminator{Terminator::Asterisk}}},
        {"<space>.", "Axis Status: 3\n", DaskelV3Message{message::StatusReport{3}}},
        // Status lines.
        {"<tab>.", "Axis Status: 5\n", DaskelV3Message{message::StatusReport{5}}},
        {"<tab>.", "Axis Status: x\n", Fails{"Invalid u8 in axis status"}},
        {"<tab>.", "Axis Status: \xff\n", Fails{"Invalid UTF-8 in axis status"}},
        // Echoes, and replies glued to an echoed set command.
        {"<tab>.", "DR 1 4Axis 1 Resolution is 4.\n",
         DaskelV3Message{message::AxisSetting{0, DisplayResolution::Resolution4}}},
        {"<tab>.", "ES 2 3Axis 2 Sensitivity is 3.\n",
         DaskelV3Message{message::AxisSetting{1, EncoderSensitivity::Sensitivity3}}},
        {"<tab>.", "DR 1 4\n", nothing()},
        {"<tab>.", "DR 1 4        \n", nothing()},
        {"<tab>.", "LM 1 1.00000\n", unrecognized(".00000")},
        {"<tab>.", "status report\n", nothing()},
        {"<tab>.", "stat\r", nothing()},
        {"<tab>.", "e\n", nothing()},
        {"<tab>.", "  E 1\n", nothing()},
        {"<tab>.", "es 1\n", nothing()},
        {"<tab>.", "e\r", unrecognized("e")},
        {"<tab>.", "r 2\n", nothing()},
        {"<tab>.", "\t \n", nothing()},
        {"<tab>.", "\xff\n", NotUtf8{}},
        // Replies.
        {"<tab>.", "Echo Mode = maybe.\n", Fails{"Invalid echo mode"}},
        {"<tab>.", "Output Mode now set to 2.\n",
         DaskelV3Message{message::OutputMode{OutputMode::Mode2}}},
        {"<tab>.", "Delimiter now set to ,.\n",
         DaskelV3Message{message::Delimiter{Delimiter::Comma}}},
        {"<tab>.", "Serial Record Marker is now off.\n",
         DaskelV3Message{message::SerialRecordMarker{SerialRecordMarker::Off}}},
        {"<tab>.", "Axis 3 reports position in Inches\n",
         DaskelV3Message{message::AxisSetting{2, ReportedUnits::Inches}}},
        {"<tab>.", "Scale direction for axis 2 is 0.\n",
         DaskelV3Message{message::AxisSetting{1, ScaleDirection::Direction0}}},
        {"<tab>.", "Long scale operation for axis 2 is Enabled.\n",
         unrecognized("Long scale operation for axis 2 is Enabled.")},
        {"<tab>.", "Long ABS scale operation for axis 2 is Enabled.\n",
         DaskelV3Message{message::AxisSetting{1, LongScaleUsage::Enabled}}},
        {"<tab>.", "Axis 2 Scaler value is 1.00000.\n",
         unrecognized("Axis 2 Scaler value is 1.00000.")},
        {"<tab>.", "Axis 2 linear multiplier value is 4.99999.\n",
         DaskelV3Message{message::AxisSetting{1, LinearMultiplier{4.99999}}}},
        {"<tab>.", "Axis 3 Sensitivity is 2.\n",
         DaskelV3Message{message::AxisSetting{2, EncoderSensitivity::Sensitivity2}}},
        {"<tab>.", "Axis 3 Sensitivity is 4.\n", Fails{"Invalid Encoder Sensitivity Mode"}},
        {"<tab>.", "Axis 4 Sensitivity is 1.\n", Fails{"Invalid axis index"}},
    };
    // Each row gets a fresh fake and device, so no earlier line or reply can change how this one
    // is read.
    for (const LineCase& row : cases) {
        SCOPED_TRACE("delimiter " + row.delimiter + ": \"" + printable(row.bytes) + "\"");
        auto fake = multiplexer(row.delimiter);
        DaskelV3Device device = opened(fake);
        fake->send(row.bytes);
        expect_poll(device.poll(), row.expected);
        // The single poll must consume the whole line, leaving no bytes for a later poll.
        EXPECT_FALSE(fake->has_pending_input());
    }
}

TEST(DaskelV3Poll, RepliesUpdateTheReportedSettingsAndStatus) {
    auto fake = multiplexer();
    DaskelV3Device device = opened(fake);
    // The comma position only parses because the delimiter reply before it has already been
    // applied; "1.5,2" gives axis index 1 and 1.5 mm = 0.0015 m.
    fake->send(
        "Axis Status: 2\nDelimiter now set to ,.\n1.5,2\nAxis 1 linear multiplier value now "
        "0.25000.\n");
    expect_poll<DaskelV3Message>(device.poll(), DaskelV3Message{message::StatusReport{2}});
    EXPECT_EQ(device.reported_status(), 2);
    expect_poll<DaskelV3Message>(device.poll(),
                                 DaskelV3Message{message::Delimiter{Delimiter::Comma}});
    expect_poll<DaskelV3Message>(device.poll(), position(1, 0.0015));
    // The multiplier reply in its "now" form is not inspected here, but polling it must still
    // update the stored settings to 0.25.
    ASSERT_TRUE(device.poll().has_value());
    EXPECT_EQ(device.reported_settings().axis_settings[0].linear_multiplier, 0.25);
}

// Each write is tagged with the 1-based number of the poll that sent it, found by taking the
// writes added since the count saved before that poll.
std::vector<std::pair<int, std::string>> idle_writes(DaskelV3Device& device, FakeDevice& fake,
                                                     int polls) {
    std::vector<std::pair<int, std::string>> sent;
    for (int i = 1; i <= polls; ++i) {
        const std::size_t before = fake.writes().size();
        EXPECT_TRUE(device.poll().has_value()) << "poll " << i;
        for (const std::string& write : writes_since(fake.writes(), before)) {
            sent.emplace_back(i, write);
        }
    }
    return sent;
}

TEST(DaskelV3Poll, IdleCadenceQueuedCommandsEveryTenthStatusAlwaysAtTheHundredAndTenth) {
    auto fake = multiplexer();
    DaskelV3Device device = opened(fake);
    // With "stat" unanswered, the status queries add no input, so every poll sees the port idle.
    fake->forget_reply("stat\n");
    // Each of the three queued commands goes out on every tenth poll. Once the queue is empty,
    // nothing is written until "stat" at poll 110 and again at 220.
    const std::vector<std::pair<int, std::string>> kExpected{
        {10, "r 1\n"}, {20, "r 2\n"}, {30, "r 3\n"}, {110, "stat\n"}, {220, "stat\n"}};
    EXPECT_EQ(idle_writes(device, *fake, 220), kExpected);
}

TEST(DaskelV3Poll, ReadErrorsAndFailedWrites) {
    auto fake = multiplexer();
    DaskelV3Device device = opened(fake);
    const IoError gone{IoErrorKind::NotFound, "No such device"};
    // The read error is printed to stdout as well as returned, which is why stdout is captured
    // around this poll.
    fake->fail_next_read(gone);
    ::testing::internal::CaptureStdout();
    auto failed = device.poll();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Read error: No such device\n");
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), SerialError(gone));

    idle_writes(device, *fake, 9);
    // This poll is the one on which "r 1" is due, so the write fails. The queue is left holding
    // only the other two commands.
    fake->fail_next_write(gone);
    failed = device.poll();
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), SerialError(gone));
    EXPECT_EQ(device.command_queue(), (CommandQueue{"r 2\n", "r 3\n"}));
}

// Writing settings only appends commands to the queue: nothing is sent and the reported settings
// stay as read at open.
TEST(DaskelV3WriteSettings, QueuesTheSetCommandsInOrder) {
    auto fake = multiplexer();
    DaskelV3Device device = opened(fake);
    const std::size_t writes_after_open = fake->writes().size();
    const DaskelV3Settings before = device.reported_settings();

    // The defaults of auto-configuration, with the third axis set apart.
    DaskelV3Settings settings = daskel_v3_auto_settings();
    settings.axis_settings[2] = {4.999995,
                                 DisplayResolution::Resolution0,
                                 EncoderSensitivity::Sensitivity3,
                                 ReportedUnits::Inches,
                                 ScaleDirection::Direction1,
                                 LongScaleUsage::Enabled};
    device.write_settings(settings);

    // The three "r" commands from open come first, then E, O, D, M, T and six commands per axis: 5
    // + 3 × 6 = 23 new entries. The multiplier is printed with five decimals, so 4.999995 becomes
    // "5.00000", and Inches is sent as U 1.
    const std::vector<std::string> kExpected{
        "r 1\n",    "r 2\n",    "r 3\n",   "E 1\n",   "O 3\n",   "D 0\n",
        "M 0\n",    "T 0\n",    "U 1 0\n", "S 1 0\n", "G 1 0\n", "LM 1 1.00000\n",
        "DR 1 4\n", "ES 1 1\n", "U 2 0\n", "S 2 0\n", "G 2 0\n", "LM 2 1.00000\n",
        "DR 2 4\n", "ES 2 1\n", "U 3 1\n", "S 3 1\n", "G 3 1\n", "LM 3 5.00000\n",
        "DR 3 0\n", "ES 3 3\n"};
    EXPECT_EQ(
        std::vector<std::string>(device.command_queue().begin(), device.command_queue().end()),
        kExpected);
    EXPECT_EQ(device.command_queue().size(), 3u + 23u);
    EXPECT_EQ(fake->writes().size(), writes_after_open);
    EXPECT_EQ(device.reported_settings(), before);
}

}  // namespace
}  // namespace orvex_hardware::devices::daskel_v3
