// The hardware manager over real serial ports: scripted devices on pseudo-terminals, opened
// through termios by the serial backend, with real timing. Slower than the fake backend, but
// every byte is the device protocol's own.

#include "hardware/hardware_state.hpp"
#include "hardware/serial_device_backend.hpp"
#include "hardware/tests/support/app_fixture.hpp"
#include "state/json_forms.hpp"

#include "devices/device_scripts.hpp"
#include "platform/serial/termios_port.hpp"
#include "support/fake_serial.hpp"
#include "support/position_stream.hpp"
#include "support/pty_simulator.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>

namespace scalvue::hardware {
namespace {

using namespace std::chrono_literals;
using orvex_hardware::DeviceFamily;
using orvex_hardware::DevicePort;
using orvex_hardware::SerialBaudRate;
using orvex_hardware::testing::PositionStream;
using orvex_hardware::testing::PtyScript;
using orvex_hardware::testing::PtySimulator;
using platform::testing::eventually;
using state::AxisStatus;
using ::testing::ElementsAreArray;
using Connected = AxisStatus::Connected;
using Detailed = AxisStatus::Detailed;
namespace scripts = orvex_hardware::devices::test;

// A whole set of settings leaves one command per ten idle polls of 10 ms.
constexpr auto kSettingsGuard = 60s;

// The set commands of auto-configuration as the device must receive them, line ends removed.
std::vector<std::string> rilvane_v4_defaults() {
    std::vector<std::string> commands{"E 1", "O 3", "KO 0", "D 0", "M 0", "T 0"};
    for (int n = 1; n <= 8; ++n) {
        for (const char* format : {"U {} 2", "S {} 0", "G {} 0", "OP {} 0", "LM {} 1.00000",
                                   "DR {} 3", "KD {} 1 8", "KD {} 2 0", "KD {} 3 0"}) {
            commands.push_back(fmt::format(fmt::runtime(format), n));
        }
    }
    return commands;
}

std::vector<std::string> daskel_v3_defaults() {
    std::vector<std::string> commands{"E 1", "O 3", "D 0", "M 0", "T 0"};
    for (int n = 1; n <= 3; ++n) {
        for (const char* format :
             {"U {} 0", "S {} 0", "G {} 0", "LM {} 1.00000", "DR {} 4", "ES {} 1"}) {
            commands.push_back(fmt::format(fmt::runtime(format), n));
        }
    }
    return commands;
}

std::vector<std::string> rilvane_v3_defaults() {
    std::vector<std::string> commands{"O 3", "D \t", "E 1", "M 0", "T 0", "F  0"};
    for (int n = 1; n <= 8; ++n) {
        for (const char* format : {"U {} 0", "S {} 0", "G {} 0"}) {
            commands.push_back(fmt::format(fmt::runtime(format), n));
        }
    }
    return commands;
}

PtyScript pty_script(scripts::Script replies, std::string line_end) {
    PtyScript script;
    script.replies = std::move(replies);
    script.line_end = std::move(line_end);
    script.echo = true;
    script.baud = 19200;
    return script;
}

struct PtyCase {
    const char* name;
    std::function<PtyScript()> script;
    std::function<DevicePort(std::string)> port;
    std::string position_line;
    std::string position_event;
    std::vector<AxisStatus> statuses;
    std::function<std::vector<std::string>()> defaults;
    friend void PrintTo(const PtyCase& c, std::ostream* out) { *out << c.name; }
};

class PtyHardwareTest : public scalvue::testing::AppFixture {
  protected:
    void start(PtyScript script) {
        simulator = std::make_unique<PtySimulator>(std::move(script));
        enumerator->set_ports({platform::serial::PortInfo::unknown(simulator->port_name())});
        hardware = start_hardware(
            app, std::make_shared<SerialDeviceBackend>(
                     enumerator, std::make_shared<platform::serial::TermiosOpener>()));
    }

    std::vector<AxisStatus> statuses() {
        std::vector<AxisStatus> result;
        for (const auto& axis : axes()) {
            result.push_back(axis.status);
        }
        return result;
    }

    // What the device received from `from` on, without position requests and status queries.
    std::vector<std::string> set_commands_since(std::size_t from) const {
        const auto all = simulator->commands();
        std::vector<std::string> commands;
        for (std::size_t i = from; i < all.size(); ++i) {
            if (!all[i].starts_with("r ") && all[i] != "stat") {
                commands.push_back(all[i]);
            }
        }
        return commands;
    }

    // The axis-1 readings announced from the `from`th event on, in millimetres.
    std::vector<double> positions_since(std::size_t from) const {
        std::vector<double> readings;
        const auto events = page->events();
        for (std::size_t i = from; i < events.size(); ++i) {
            if (events[i].name == "axis-position-changed") {
                const auto payload = nlohmann::json::parse(events[i].json);
                if (payload["axis"] == 0) {
                    readings.push_back(payload["linear"].get<double>());
                }
            }
        }
        return readings;
    }

    // The first "connected-port-changed" event from the `from`th event on, once it has come.
    struct PortEvent {
        std::size_t index;
        std::string json;
    };
    std::optional<PortEvent> connected_port_event(std::size_t from) const {
        std::optional<PortEvent> found;
        eventually([&] {
            const auto events = page->events();
            for (std::size_t i = from; i < events.size(); ++i) {
                if (events[i].name == "connected-port-changed") {
                    found = PortEvent{i, events[i].json};
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    std::shared_ptr<orvex_hardware::testing::FakeEnumerator> enumerator =
        std::make_shared<orvex_hardware::testing::FakeEnumerator>();
    std::unique_ptr<PtySimulator> simulator;
    // Declared after the simulator: the task, which holds the port, ends first.
    std::shared_ptr<SharedHardwareState> hardware;
};

class PtyFamilyTest : public PtyHardwareTest, public ::testing::WithParamInterface<PtyCase> {};

TEST_P(PtyFamilyTest, ConnectsReportsPositionsAndWritesTheFamilyDefaults) {
    const PtyCase& c = GetParam();
    start(c.script());
    const DevicePort port = c.port(simulator->port_name());
    ASSERT_TRUE(run(connect_port(*hardware, port)));

    const std::size_t status_events =
        std::count_if(c.statuses.begin(), c.statuses.end(),
                      [](const AxisStatus& s) { return !(s == AxisStatus{}); });
    ASSERT_TRUE(page->wait_for_events(2 + status_events));
    EXPECT_EQ(page->event_names()[1], "connected-port-changed");
    EXPECT_THAT(statuses(), ElementsAreArray(c.statuses));
    const std::size_t opened = simulator->commands().size();

    simulator->send_line(c.position_line);
    ASSERT_TRUE(page->wait_for_events(3 + status_events));
    EXPECT_EQ(page->events().back().name, "axis-position-changed");
    EXPECT_EQ(page->events().back().json, c.position_event);

    ASSERT_TRUE(run(autoconfigure(*hardware)));
    const auto expected = c.defaults();
    EXPECT_TRUE(eventually([&] { return set_commands_since(opened).size() >= expected.size(); },
                           kSettingsGuard));
    EXPECT_THAT(set_commands_since(opened), ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Families, PtyFamilyTest,
    ::testing::Values(
        PtyCase{"RilvaneV4",
                [] { return pty_script(scripts::rilvane_v4_script(), "\n"); },
                [](std::string name) {
                    return DevicePort::rilvane_v4(std::move(name), SerialBaudRate::B19200, "2.10");
                },
                "12.5\tMM\t2",
                R"({"axis":1,"linear":12.5,"angular":null})",
                // Status 0F 01 07: axes 1-3 connected, 1 low on battery, 5-8 faulted.
                {Detailed{true, false, true}, Detailed{true, false, false},
                 Detailed{true, false, false}, Detailed{false, false, false},
                 Detailed{false, true, false}, Detailed{false, true, false},
                 Detailed{false, true, false}, Detailed{false, true, false}},
                rilvane_v4_defaults},
        PtyCase{"DaskelV3",
                [] { return pty_script(scripts::daskel_v3_script(), "\n"); },
                [](std::string name) {
                    return DevicePort::daskel_v3(std::move(name), SerialBaudRate::B19200, "1.4");
                },
                "12.5\t3",
                R"({"axis":2,"linear":12.5,"angular":null})",
                {Connected{true}, Connected{false}, Connected{true}, AxisStatus{}, AxisStatus{},
                 AxisStatus{}, AxisStatus{}, AxisStatus{}},
                daskel_v3_defaults},
        PtyCase{"RilvaneV3", [] { return pty_script(scripts::rilvane_v3_script(), "\r"); },
                [](std::string name) {
                    return DevicePort::rilvane_v3(std::move(name), SerialBaudRate::B19200, "3.0");
                },
                "12.5\tMM\t1", R"({"axis":0,"linear":12.5,"angular":null})",
                std::vector<AxisStatus>(8, Connected{true}), rilvane_v3_defaults}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST_F(PtyHardwareTest, AScannedPortConnectsByItsExactNameAndReconnects) {
    start(pty_script(scripts::daskel_v3_script(), "\n"));
    const auto found = run(query_available_device_ports(*hardware));
    ASSERT_TRUE(found) << found.error();
    const DevicePort expected =
        DevicePort::daskel_v3(simulator->port_name(), SerialBaudRate::B19200, "1.4");
    EXPECT_THAT(*found, ElementsAreArray({expected}));

    ASSERT_TRUE(run(connect(*hardware, simulator->port_name())));
    ASSERT_TRUE(page->wait_for_events(2 + 3));
    // Again on the same port: closed, paused, opened anew.
    ASSERT_TRUE(run(connect(*hardware, simulator->port_name())));
    ASSERT_TRUE(page->wait_for_events(5 + 9 + 1 + 3));
    const auto events = page->events();
    EXPECT_EQ(events[14].name, "connected-port-changed");
    EXPECT_EQ(events[14].json, R"({"port":)" + state::device_port_to_json(expected).dump() + "}");
}

// A scan that starts while the task pauses between closing the port it reconnects to and opening
// it again must leave that port alone: had the scan opened it, the reopening would find the port
// in use and leave the operator disconnected. The scan is started as soon as the page learns of
// the disconnection, well inside the pause; the device answers at 19200 baud only, so a scan
// that opened the port at 9600 would hold it for a third of a second.
TEST_F(PtyHardwareTest, AScanDuringTheReconnectPauseLeavesThePortToTheTask) {
    start(pty_script(scripts::daskel_v3_script(), "\n"));
    const DevicePort port =
        DevicePort::daskel_v3(simulator->port_name(), SerialBaudRate::B19200, "1.4");
    const std::string connected = R"({"port":)" + state::device_port_to_json(port).dump() + "}";
    const std::string cleared = R"({"port":null})";
    ASSERT_TRUE(run(connect_port(*hardware, port)));
    const auto first = connected_port_event(0);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->json, connected);

    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::size_t before = page->events().size();
        ASSERT_TRUE(run(connect_port(*hardware, port)));
        const auto closed = connected_port_event(before);
        ASSERT_TRUE(closed) << attempt;
        ASSERT_EQ(closed->json, cleared) << attempt;
        // The old device is gone and the task pauses before it opens the port again.
        const auto found = run(query_available_device_ports(*hardware));
        ASSERT_TRUE(found) << found.error();
        // The next change tells how the reopening went: the port, or null after a failure.
        const auto reopened = connected_port_event(closed->index + 1);
        ASSERT_TRUE(reopened) << attempt << ": no outcome of the reconnection";
        ASSERT_EQ(reopened->json, connected) << attempt << ": the reconnection failed";
    }
}

// A device that sends faster than one line per read time-out: every line still becomes a
// reading, in order, and the display keeps up instead of trailing the scale.
TEST_F(PtyHardwareTest, EveryLineOfAFastStreamBecomesAReading) {
    start(pty_script(scripts::rilvane_v4_script(), "\n"));
    const DevicePort port =
        DevicePort::rilvane_v4(simulator->port_name(), SerialBaudRate::B19200, "2.10");
    ASSERT_TRUE(run(connect_port(*hardware, port)));
    ASSERT_TRUE(page->wait_for_events(2 + 8));
    const std::size_t before = page->events().size();

    constexpr int kLines = 800;
    PositionStream stream(*simulator, 400, kLines);
    ASSERT_TRUE(eventually([&] { return stream.sent() == kLines; }));
    // Two seconds of streaming. A poll that read for 100 ms per line would have taken 20 of them
    // by now, and would need about eight seconds more even at one line per 10 ms once the stream
    // has stopped; one that keeps up is done at once.
    constexpr auto kCatchUp = 5s;
    ASSERT_TRUE(eventually([&] { return positions_since(before).size() >= kLines; }, kCatchUp))
        << positions_since(before).size() << " of " << kLines << " lines became readings";
    EXPECT_EQ(stream.lost(), 0) << "the port was not read in time";
    const auto readings = positions_since(before);
    ASSERT_EQ(readings.size(), static_cast<std::size_t>(kLines));
    for (int n = 0; n < kLines; ++n) {
        ASSERT_NEAR(readings[n], n + 0.5, 1e-9) << "reading " << n;
    }
}

// Opening a device that streams already: every query of the opening meets position lines before
// its reply, and the opening must still get through.
class PtyStreamingConnectTest : public PtyHardwareTest,
                                public ::testing::WithParamInterface<int> {};

TEST_P(PtyStreamingConnectTest, ConnectsWhileTheDeviceStreams) {
    start(pty_script(scripts::rilvane_v4_script(), "\n"));
    const DevicePort port =
        DevicePort::rilvane_v4(simulator->port_name(), SerialBaudRate::B19200, "2.10");
    const std::string connected = R"({"port":)" + state::device_port_to_json(port).dump() + "}";
    PositionStream stream(*simulator, GetParam(), std::numeric_limits<int>::max());
    ASSERT_TRUE(eventually([&] { return stream.sent() > 0; }));
    ASSERT_TRUE(run(connect_port(*hardware, port)));
    const auto outcome = connected_port_event(0);
    ASSERT_TRUE(outcome) << "no outcome of the connection";
    EXPECT_EQ(outcome->json, connected);
    const std::size_t connected_at = page->events().size();
    EXPECT_TRUE(eventually([&] { return positions_since(connected_at).size() >= 10; }));
}

INSTANTIATE_TEST_SUITE_P(LinesPerSecond, PtyStreamingConnectTest, ::testing::Values(50, 200, 400));

}  // namespace
}  // namespace scalvue::hardware
