// Each family end to end on a pseudo-terminal, through the termios port with real timing: the
// opening exchange (with the device echoing every command), positions flowing, and the
// settings of auto-configuration written by the idle polls and confirmed by the device.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "devices/auto_settings.hpp"
#include "devices/device_scripts.hpp"
#include "orvex_hardware/devices/daskel_v3.hpp"
#include "orvex_hardware/devices/rilvane_v3.hpp"
#include "orvex_hardware/devices/rilvane_v4.hpp"
#include "platform/serial/termios_port.hpp"
#include "platform/testing/eventually.hpp"
#include "support/position_stream.hpp"
#include "support/pty_simulator.hpp"

namespace {

using namespace orvex_hardware;
using namespace orvex_hardware::devices;
using orvex_hardware::testing::PositionStream;
using orvex_hardware::testing::PtyScript;
using orvex_hardware::testing::PtySimulator;
using platform::serial::TermiosOpener;
using platform::testing::eventually;

// Generous: only turns a device that stopped answering into a failure instead of a hang.
constexpr int kPollGuard = 5000;

// Runs each device family end to end on a pseudo-terminal. The simulator echoes every command,
// answers from a script at 19200 baud and ends its lines with the given ending. Each test opens a
// device through the termios opener, checks what the opening read, feeds position lines, then
// queues auto-configuration settings and polls until the simulator has logged every set command.
// queued_set_commands and received_set_commands bring both sides to one form so the queue can be
// compared with what arrived, while Positions collects position messages and poll_until drives the
// device.
PtyScript pty_script(const test::Script& script, std::string line_end) {
    PtyScript pty;
    pty.replies = script;
    pty.line_end = std::move(line_end);
    pty.echo = true;
    pty.baud = 19200;
    return pty;
}

// Polls until `done` holds, handing every message to `seen`.
template <class Device, class Seen>
bool poll_until(Device& device, Seen seen, const std::function<bool()>& done) {
    // kPollGuard bounds the loop; running out returns false, which the tests' ASSERT_TRUE turns
    // into a failure.
    for (int i = 0; i < kPollGuard; ++i) {
        auto result = device.poll();
        // A poll error ends the wait at once and is recorded as a failure.
        if (!result) {
            ADD_FAILURE() << "poll: " << debug_form(result.error());
            return false;
        }
        seen(*result);
        if (done()) {
            return true;
        }
    }
    return false;
}

// The queued set commands as the device will see them: without line ends and position requests.
std::vector<std::string> queued_set_commands(const CommandQueue& queue) {
    std::vector<std::string> commands;
    for (const std::string& command : queue) {
        // Position requests are dropped, and every other command loses its last character, its
        // single line end, so "O 3\r" becomes "O 3".
        if (!command.starts_with("r ")) {
            commands.push_back(command.substr(0, command.size() - 1));
        }
    }
    return commands;
}

// What the device received after its opening, without position requests and status queries.
std::vector<std::string> received_set_commands(const PtySimulator& simulator, std::size_t opening) {
    const std::vector<std::string> all = simulator.commands();
    std::vector<std::string> commands;
    // Starts past the opening's commands, so only what the polls sent after it is kept, minus
    // position requests and "stat".
    for (std::size_t i = opening; i < all.size(); ++i) {
        if (!all[i].starts_with("r ") && all[i] != "stat") {
            commands.push_back(all[i]);
        }
    }
    return commands;
}

template <class Position>
struct Positions {
    // Kept in arrival order, since the tests index it.
    std::vector<Position> seen;
    template <class Message>
    void operator()(const Message& message) {
        // Messages of other alternatives are ignored.
        if (const auto* position = std::get_if<Position>(&message)) {
            seen.push_back(*position);
        }
    }
};

TEST(PtyDevices, RilvaneV4) {
    using namespace orvex_hardware::devices::rilvane_v4;
    test::Script script = test::rilvane_v4_script();
    // Scripted answer to the keyboard-output set command; once it is read back, the reported
    // settings show Mode0.
    script["KO 0"] = "Keyboard output mode is now 0.";
    PtySimulator simulator(pty_script(script, "\n"));
    auto opened =
        RilvaneV4Device::open(TermiosOpener{}, simulator.port_name(), SerialBaudRate::B19200);
    ASSERT_TRUE(opened.has_value()) << debug_form(opened.error());
    RilvaneV4Device& device = *opened;
    EXPECT_EQ(device.firmware_version(), "2.10");
    EXPECT_EQ(device.reported_status(), (AxisStatusMasks{15, 1, 7}));
    EXPECT_EQ(device.reported_settings().keyboard_output_mode, KeyboardOutputMode::Mode2);
    EXPECT_DOUBLE_EQ(device.reported_settings().axis_settings[7].linear_multiplier, 1.8);
    // The simulator's count of commands so far marks where the set commands begin.
    const std::size_t opening = simulator.commands().size();
    EXPECT_EQ(opening, 1u + 79u);

    Positions<message::Position> positions;
    // 12.5 IN on axis 2 becomes axis index 1 and 12.5 × 0.0254 = 0.3175 m; the third line, ending
    // in CR LF, checks that this ending is accepted too.
    simulator.send_line("12.5\tIN\t2");
    simulator.send_line("-0.25\tMM\t8");
    simulator.send_bytes("3\tMM\t1\r\n");
    ASSERT_TRUE(
        poll_until(device, std::ref(positions), [&] { return positions.seen.size() == 3; }));
    EXPECT_EQ(positions.seen[0].axis_index, 1);
    EXPECT_DOUBLE_EQ(positions.seen[0].metres, 0.3175);
    EXPECT_EQ(positions.seen[1].axis_index, 7);
    EXPECT_DOUBLE_EQ(positions.seen[1].metres, -0.00025);
    EXPECT_EQ(positions.seen[2].axis_index, 0);
    EXPECT_DOUBLE_EQ(positions.seen[2].metres, 0.003);

    device.write_settings(test::rilvane_v4_auto_settings());
    const std::vector<std::string> expected = queued_set_commands(device.command_queue());
    // write_settings only queues, and the polls do the sending, so the count is checked before
    // polling.
    ASSERT_EQ(expected.size(), 78u);
    ASSERT_TRUE(poll_until(device, std::ref(positions), [&] {
        return received_set_commands(simulator, opening).size() == expected.size();
    }));
    EXPECT_EQ(received_set_commands(simulator, opening), expected);
    // The receiver's confirmation has reached the reported settings.
    EXPECT_EQ(device.reported_settings().keyboard_output_mode, KeyboardOutputMode::Mode0);
}

// A receiver that streams its positions from before the opening: every question of the opening
// meets position lines (and its own echo) ahead of its answer, yet every setting is read, and the
// stream then reaches the polls.
TEST(PtyDevices, RilvaneV4OpensWhileItStreams) {
    using namespace orvex_hardware::devices::rilvane_v4;
    // Paced, so that answers and echoes queue behind the positions on the line as they do on a
    // real one: 400 lines/s fill about 40 % of 115200 baud.
    PtyScript script = pty_script(test::rilvane_v4_script(), "\n");
    script.baud = 115200;
    script.paced = true;
    PtySimulator simulator(script);
    PositionStream stream(simulator, 400, std::numeric_limits<int>::max());
    // The opening starts only after the stream has sent a line, so its questions really meet
    // position lines.
    ASSERT_TRUE(eventually([&] { return stream.sent() > 0; }));
    auto opened =
        RilvaneV4Device::open(TermiosOpener{}, simulator.port_name(), SerialBaudRate::B115200);
    ASSERT_TRUE(opened.has_value()) << debug_form(opened.error());
    RilvaneV4Device& device = *opened;
    EXPECT_EQ(device.firmware_version(), "2.10");
    EXPECT_EQ(device.reported_status(), (AxisStatusMasks{15, 1, 7}));
    EXPECT_DOUBLE_EQ(device.reported_settings().axis_settings[7].linear_multiplier, 1.8);

    Positions<message::Position> positions;
    // Ten positions after the opening show that the stream still reaches the polls.
    EXPECT_TRUE(
        poll_until(device, std::ref(positions), [&] { return positions.seen.size() >= 10; }));
}

TEST(PtyDevices, DaskelV3) {
    using namespace orvex_hardware::devices::daskel_v3;
    test::Script script = test::daskel_v3_script();
    // Scripted answer to the display-resolution set for axis 2; the wait below needs the stored
    // setting of axis index 1 to read Resolution4.
    script["DR 2 4"] = "Axis 2 Resolution is 4.";
    PtySimulator simulator(pty_script(script, "\n"));
    auto opened =
        DaskelV3Device::open(TermiosOpener{}, simulator.port_name(), SerialBaudRate::B19200);
    ASSERT_TRUE(opened.has_value()) << debug_form(opened.error());
    DaskelV3Device& device = *opened;
    EXPECT_EQ(device.firmware_version(), "1.4");
    EXPECT_EQ(device.reported_status(), 5);
    EXPECT_EQ(device.reported_settings().axis_settings[1].display_resolution,
              DisplayResolution::Resolution3);
    const std::size_t opening = simulator.commands().size();
    EXPECT_EQ(opening, 1u + 24u);

    Positions<message::Position> positions;
    // The first line has no units and gives 0.0125 m on axis index 1; the second, with a leading
    // marker and a trailing field, gives 3.5 in = 0.0889 m on axis index 0.
    simulator.send_line("12.5\t2");
    simulator.send_line("*\t3.5\tIN\t1\tX");
    ASSERT_TRUE(
        poll_until(device, std::ref(positions), [&] { return positions.seen.size() == 2; }));
    EXPECT_EQ(positions.seen[0].axis_index, 1);
    EXPECT_DOUBLE_EQ(positions.seen[0].metres, 0.0125);
    EXPECT_EQ(positions.seen[1].axis_index, 0);
    EXPECT_DOUBLE_EQ(positions.seen[1].metres, 0.0889);

    device.write_settings(test::daskel_v3_auto_settings());
    const std::vector<std::string> expected = queued_set_commands(device.command_queue());
    ASSERT_EQ(expected.size(), 23u);
    ASSERT_TRUE(poll_until(device, std::ref(positions), [&] {
        // Both conditions are needed, because all commands may arrive before the confirmation is
        // read back.
        return received_set_commands(simulator, opening).size() == expected.size() &&
               device.reported_settings().axis_settings[1].display_resolution ==
                   DisplayResolution::Resolution4;
    }));
    EXPECT_EQ(received_set_commands(simulator, opening), expected);
}

TEST(PtyDevices, RilvaneV3) {
    using namespace orvex_hardware::devices::rilvane_v3;
    test::Script script = test::rilvane_v3_script();
    // The channel is written in two columns, so channel 0 goes out with two spaces.
    script["F  0"] = "New RF channel being set to 0.";
    PtySimulator simulator(pty_script(script, "\r"));
    auto opened =
        RilvaneV3Device::open(TermiosOpener{}, simulator.port_name(), SerialBaudRate::B19200);
    ASSERT_TRUE(opened.has_value()) << debug_form(opened.error());
    RilvaneV3Device& device = *opened;
    EXPECT_EQ(device.firmware_version(), "3.0");
    EXPECT_EQ(device.settings().rf_channel, RfChannel::Channel12);
    EXPECT_EQ(device.transmitter_types()[3], TransmitterType::Spc);
    EXPECT_TRUE(device.settings().axis_settings[7].has_value());
    EXPECT_FALSE(device.settings().axis_settings[6].has_value());
    const std::size_t opening = simulator.commands().size();
    EXPECT_EQ(opening, 1u + 7u + 1u + 9u);

    Positions<message::Position> positions;
    std::vector<RfChannel> channels;
    // Collects positions and RF-channel confirmations from the same polls.
    auto seen = [&](const RilvaneV3Message& message) {
        positions(message);
        if (const auto* channel = std::get_if<message::RfChannel>(&message)) {
            channels.push_back(channel->value);
        }
    };
    simulator.send_line("12.5\tIN\t2");
    // -1 MM on axis 4 gives -0.001 m on axis index 3.
    simulator.send_bytes("-1\tMM\t4\r\n");
    ASSERT_TRUE(poll_until(device, seen, [&] { return positions.seen.size() == 2; }));
    EXPECT_EQ(positions.seen[0].axis_index, 1);
    EXPECT_DOUBLE_EQ(positions.seen[0].metres, 0.3175);
    EXPECT_EQ(positions.seen[1].axis_index, 3);
    EXPECT_DOUBLE_EQ(positions.seen[1].metres, -0.001);

    device.write_settings(test::rilvane_v3_auto_settings());
    const std::vector<std::string> expected = queued_set_commands(device.command_queue());
    ASSERT_EQ(expected.size(), 30u);
    ASSERT_TRUE(poll_until(device, seen, [&] {
        // The wait also needs the channel confirmation, which can arrive after the last command.
        return received_set_commands(simulator, opening).size() == expected.size() &&
               !channels.empty();
    }));
    EXPECT_EQ(received_set_commands(simulator, opening), expected);
    // Exactly one confirmation, for the one channel command.
    EXPECT_EQ(channels, std::vector<RfChannel>{RfChannel::Channel0});
    // Confirmations are reported, never stored: the settings stay as the opening read them.
    EXPECT_EQ(device.settings().rf_channel, RfChannel::Channel12);
}

}  // namespace
