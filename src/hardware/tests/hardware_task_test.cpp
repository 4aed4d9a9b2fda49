/*
 * Runs the real hardware task on a thread of its own against a fake backend and an app fixture. It
 * checks the task from outside through the page events that the application state emits, the info
 * log, and the fake's record of opens, closes, polls and written settings. A connect yields
 * default-port-changed, connected-port-changed and one axis-status-changed per changed axis. A
 * disconnect, with or without a device, yields the nine cleared events. The last tests build apps
 * of their own to show that an app holding its hardware state can end, even inside an emit of the
 * task.
 */
#include "hardware/hardware_task.hpp"

#include "hardware/default_settings.hpp"
#include "hardware/hardware_state.hpp"
#include "hardware/tests/support/app_fixture.hpp"
#include "hardware/tests/support/fake_device_backend.hpp"
#include "hardware/tests/support/log_capture.hpp"
#include "state/json_forms.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace scalvue::hardware {
namespace {

using namespace std::chrono_literals;
using orvex_hardware::DeviceFamily;
using orvex_hardware::DevicePort;
using orvex_hardware::SerialBaudRate;
using platform::testing::eventually;
using state::AxisStatus;
using testing::DeviceEvent;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::FakeDeviceBackend;
using testing::PollResult;
using Kind = DeviceEvent::Kind;
using Connected = AxisStatus::Connected;
using Detailed = AxisStatus::Detailed;

// Gives each family a fixed baud rate and version, so the port's debug form in the log lines is
// the same on every run.
DevicePort port_of(DeviceFamily family, std::string name) {
    switch (family) {
        case DeviceFamily::DaskelV3:
            return DevicePort::daskel_v3(std::move(name), SerialBaudRate::B19200, "3.02");
        case DeviceFamily::RilvaneV3:
            return DevicePort::rilvane_v3(std::move(name), SerialBaudRate::B9600, "3.4");
        case DeviceFamily::RilvaneV4:
            break;
    }
    return DevicePort::rilvane_v4(std::move(name), SerialBaudRate::B115200, "4.1");
}

std::string connect_line(const DevicePort& port) {
    return "Received connect message: " + orvex_hardware::debug_form(port);
}
std::string performing_line(const DevicePort& port) {
    return "Performing device connection to " + orvex_hardware::debug_form(port);
}

const std::string kStarted = "Hardware background thread started";
const std::string kDisconnecting = "Performing device disconnection";

// The events of a cleared connection: the port, then the status of every axis.
std::vector<std::string> cleared_events() {
    // Nine names in all: one port event and one status event for each of the eight axes.
    std::vector<std::string> names{"connected-port-changed"};
    names.insert(names.end(), 8, "axis-status-changed");
    return names;
}

class HardwareTaskTest : public scalvue::testing::AppFixture {
  protected:
    void send(asio::awaitable<SendResult> operation) {
        // Fails only when the queue is closed; the send does not wait for the task to handle the
        // message.
        ASSERT_TRUE(run(std::move(operation))) << "the hardware queue is closed";
    }
    void connect(const DevicePort& port) { send(connect_port(*hardware, port)); }

    // Waits until `count` page events are in, then gives their names.
    std::vector<std::string> events_after(std::size_t count) {
        // Waits for at least count events, then returns the names of all events so far.
        EXPECT_TRUE(page->wait_for_events(count)) << "only " << page->events().size() << " events";
        return page->event_names();
    }

    std::vector<AxisStatus> statuses() {
        std::vector<AxisStatus> result;
        for (const auto& axis : axes()) {
            result.push_back(axis.status);
        }
        return result;
    }

    scalvue::testing::LogCapture log;
    std::shared_ptr<FakeDeviceBackend> backend = std::make_shared<FakeDeviceBackend>();
    // Started with the fixture, so every test begins with the task idle and the start line first
    // in the log.
    std::shared_ptr<SharedHardwareState> hardware = start_hardware(app, backend);
};

// One family's connect: what the fake reports on open, the expected success line, and the eight
// axis statuses expected afterwards.
struct FamilyCase {
    const char* name;
    ReportedStatus reported;
    std::string success_text;
    std::vector<AxisStatus> statuses;
    friend void PrintTo(const FamilyCase& c, std::ostream* out) { *out << c.name; }
};

class ConnectFamilyTest : public HardwareTaskTest,
                          public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(ConnectFamilyTest, ConnectsAnnouncesAndSetsTheFirstStatuses) {
    const FamilyCase& c = GetParam();
    backend->accept("COM3", c.reported);
    // Takes the family from the type of the reported status, so the port and the default settings
    // match what the fake reports.
    const DeviceFamily family = std::visit(
        [](const auto& status) {
            using S = std::decay_t<decltype(status)>;
            return std::is_same_v<S, reported_status::RilvaneV3>   ? DeviceFamily::RilvaneV3
                   : std::is_same_v<S, reported_status::RilvaneV4> ? DeviceFamily::RilvaneV4
                                                                   : DeviceFamily::DaskelV3;
        },
        c.reported);
    const DevicePort port = port_of(family, "COM3");
    connect(port);

    // Only statuses that differ from the default make an event: all eight for RilvaneV3, which
    // gives ten events in all, and three for DaskelV3{5}.
    const std::size_t status_events =
        std::count_if(c.statuses.begin(), c.statuses.end(),
                      [](const AxisStatus& s) { return !(s == AxisStatus{}); });
    std::vector<std::string> expected{"default-port-changed", "connected-port-changed"};
    expected.insert(expected.end(), status_events, "axis-status-changed");
    EXPECT_THAT(events_after(expected.size()), ElementsAreArray(expected));
    // The connected-port event carries the port's JSON form under "port".
    EXPECT_EQ(page->events()[1].json,
              R"({"port":)" + state::device_port_to_json(port).dump() + "}");
    EXPECT_THAT(statuses(), ElementsAreArray(c.statuses));
    EXPECT_THAT(log.info_messages(),
                ElementsAre(kStarted, connect_line(port), performing_line(port), c.success_text));

    // Auto-configuration hands the family's defaults to the device once, and says nothing.
    send(autoconfigure(*hardware));
    ASSERT_TRUE(eventually([&] { return backend->written_settings("COM3").size() == 1; }));
    // The task hands the family's default_settings to write_settings unchanged.
    EXPECT_EQ(backend->written_settings("COM3")[0], default_settings(family));
    EXPECT_EQ(page->events().size(), expected.size());
    // Four lines in all: started, received, performing and success; autoconfigure adds none.
    EXPECT_EQ(log.info_messages().size(), 4U);
}

// What a V3, or a V4 without masks, leaves on every axis.
const std::vector<AxisStatus> kAllConnected(8, Connected{true});

// In the Daskel case 5 is binary 101, so axes 0 and 2 come out connected, axis 1 not, and axes 3
// to 7 keep the default. In the V4 case connected 0x03 has bits 0 and 1 set, and only axes 0 and 1
// are expected with non-default detailed statuses.
INSTANTIATE_TEST_SUITE_P(
    Families, ConnectFamilyTest,
    ::testing::Values(FamilyCase{"RilvaneV3", reported_status::RilvaneV3{},
                                 "Rilvane V3 connection successful", kAllConnected},
                      FamilyCase{"RilvaneV4WithoutStatus", reported_status::RilvaneV4{std::nullopt},
                                 "Rilvane V4 connection successful", kAllConnected},
                      FamilyCase{
                          "RilvaneV4WithStatus",
                          reported_status::RilvaneV4{rilvane_v4::AxisStatusMasks{
                              .status_ok = 0xFE, .low_battery = 0x01, .connected = 0x03}},
                          "Rilvane V4 connection successful",
                          {Detailed{true, true, true}, Detailed{true, false, false}, Detailed{},
                           Detailed{}, Detailed{}, Detailed{}, Detailed{}, Detailed{}}},
                      FamilyCase{"DaskelV3",
                                 reported_status::DaskelV3{5},
                                 "Daskel V3 connection successful",
                                 {Connected{true}, Connected{false}, Connected{true}, AxisStatus{},
                                  AxisStatus{}, AxisStatus{}, AxisStatus{}, AxisStatus{}}}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

// One family's failed open: the family and the prefix its failure line must start with.
struct FailureCase {
    DeviceFamily family;
    std::string failure_text;
    friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.failure_text; }
};

class ConnectFailureTest : public HardwareTaskTest,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ConnectFailureTest, LogsTheFamilysTextAndClearsTheConnection) {
    const DevicePort port = port_of(GetParam().family, "/dev/ttyUSB1");
    // Any ConnectionError will do here; the fake hands it back from open.
    const orvex_hardware::ConnectionError error =
        orvex_hardware::DeviceNotTarvimoxDevice{port.com_port, port.baud_rate};
    backend->refuse(port.com_port, error);
    connect(port);

    // A failed open clears the connection in the state, so the page sees the nine cleared events
    // with the port as null.
    EXPECT_THAT(events_after(9), ElementsAreArray(cleared_events()));
    EXPECT_EQ(page->events()[0].json, R"({"port":null})");
    // The failure line is the family's prefix followed by the error's debug form; the Daskel
    // prefix writes "v3" in lower case.
    EXPECT_THAT(log.info_messages(),
                ElementsAre(kStarted, connect_line(port), performing_line(port),
                            GetParam().failure_text + orvex_hardware::debug_form(error)));
}

INSTANTIATE_TEST_SUITE_P(
    Families, ConnectFailureTest,
    ::testing::Values(FailureCase{DeviceFamily::DaskelV3, "Daskel v3 connection failed: "},
                      FailureCase{DeviceFamily::RilvaneV3, "Rilvane V3 connection failed: "},
                      FailureCase{DeviceFamily::RilvaneV4, "Rilvane V4 connection failed: "}));

TEST_F(HardwareTaskTest, ConnectWhileConnectedClosesTheOldPortAPauseBeforeTheNewOpen) {
    backend->accept("COM3", reported_status::RilvaneV3{});
    backend->accept("COM4", reported_status::DaskelV3{1});
    const DevicePort first = port_of(DeviceFamily::RilvaneV3, "COM3");
    const DevicePort second = port_of(DeviceFamily::DaskelV3, "COM4");
    connect(first);
    // Ten events: the two port events and the eight statuses of a RilvaneV3.
    ASSERT_TRUE(page->wait_for_events(10));
    connect(second);

    // The second connect first disconnects, giving nine events, and then connects a DaskelV3{1},
    // whose report changes axes 0 to 2.
    auto expected = cleared_events();
    expected.insert(expected.end(),
                    {"default-port-changed", "connected-port-changed", "axis-status-changed",
                     "axis-status-changed", "axis-status-changed"});
    const auto names = events_after(10 + expected.size());
    EXPECT_THAT(std::vector(names.begin() + 10, names.end()), ElementsAreArray(expected));

    const auto events = backend->device_events();
    // Open COM3, close COM3, open COM4: the old device is closed before the pause, not after.
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[0].kind, Kind::Open);
    EXPECT_EQ(events[1].kind, Kind::Close);
    EXPECT_EQ(events[1].port, "COM3");
    EXPECT_EQ(events[2].kind, Kind::Open);
    EXPECT_EQ(events[2].port, "COM4");
    // The fake timestamps each event, so the gap shows the pause really came between the close and
    // the open.
    EXPECT_GE(events[2].at - events[1].at, kReconnectPause);
    // kDisconnecting comes from the disconnect inside the second connect, after its performing
    // line.
    EXPECT_THAT(
        log.info_messages(),
        ElementsAre(kStarted, connect_line(first), performing_line(first),
                    "Rilvane V3 connection successful", connect_line(second),
                    performing_line(second), kDisconnecting, "Daskel V3 connection successful"));
}

TEST_F(HardwareTaskTest, ReconnectingTheSamePortNeverCollidesWithItsOwnOpen) {
    // The fake, like an exclusive open, refuses a port that is still open.
    backend->accept("COM3", reported_status::RilvaneV4{std::nullopt});
    const DevicePort port = port_of(DeviceFamily::RilvaneV4, "COM3");
    connect(port);
    ASSERT_TRUE(page->wait_for_events(10));
    connect(port);
    // No default-port change the second time: cleared (9), connected port, 8 statuses.
    ASSERT_TRUE(page->wait_for_events(10 + 9 + 1 + 8));
    // After the reconnect every axis, the last one included, is connected again.
    EXPECT_EQ(run(state::read_axes(*app_state))[7].status, AxisStatus(Connected{true}));
    const auto events = backend->device_events();
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(events[1].kind, Kind::Close);
    EXPECT_EQ(events[2].kind, Kind::Open);
    EXPECT_GE(events[2].at - events[1].at, kReconnectPause);
}

TEST_F(HardwareTaskTest, QueuedMessagesAreAllHandledBeforeTheNextPoll) {
    backend->accept("COM3", reported_status::RilvaneV3{});
    backend->accept("COM4", reported_status::RilvaneV3{});
    // A channel of its own, filled before the task starts, so both Connects are already waiting
    // when the first pass runs.
    auto [sender, receiver] = platform::runtime::make_channel<HardwareMessage>(16);
    ASSERT_TRUE(
        sender.try_send(hardware_message::Connect{port_of(DeviceFamily::RilvaneV3, "COM3")}));
    ASSERT_TRUE(
        sender.try_send(hardware_message::Connect{port_of(DeviceFamily::RilvaneV3, "COM4")}));
    platform::runtime::DedicatedThread thread;
    const auto task = platform::runtime::spawn(
        thread.executor(), hardware_task(app_state, backend, std::make_shared<ConnectingPorts>(),
                                         std::move(receiver)));

    // Once COM4 is polled, COM3 has been opened and replaced without a single poll, because both
    // messages went before any poll.
    ASSERT_TRUE(eventually([&] { return backend->poll_count("COM4") > 0; }));
    EXPECT_EQ(backend->poll_count("COM3"), 0U);
    { auto dropped = std::move(sender); }
    ASSERT_TRUE(eventually([&] { return task.is_finished(); }));
}

TEST_F(HardwareTaskTest, DisconnectWithNothingConnectedStillClearsTheConnection) {
    // With no device open the task still empties the slot and clears the connection.
    send(disconnect(*hardware));
    EXPECT_THAT(events_after(9), ElementsAreArray(cleared_events()));
    EXPECT_THAT(log.info_messages(),
                ElementsAre(kStarted, "Received disconnect message", kDisconnecting));
}

TEST_F(HardwareTaskTest, AutoconfigureWithoutADeviceDoesNothingAtAll) {
    // The autoconfigure goes first and must leave no trace; the disconnect behind it shows when
    // both have been handled.
    send(autoconfigure(*hardware));
    send(disconnect(*hardware));
    // The disconnect behind it is handled, and nothing came before it.
    EXPECT_THAT(events_after(9), ElementsAreArray(cleared_events()));
    EXPECT_THAT(log.info_messages(),
                ElementsAre(kStarted, "Received disconnect message", kDisconnecting));
    // No open, close or settings write happened.
    EXPECT_TRUE(backend->device_events().empty());
}

TEST_F(HardwareTaskTest, PolledMessagesReachTheStateAndDeviceErrorsNeverEndTheTask) {
    namespace v4 = rilvane_v4::message;
    backend->accept("COM3", reported_status::RilvaneV4{std::nullopt});
    // The fake returns these in order from successive polls of COM3, one per poll.
    backend->queue_polls(
        "COM3",
        {PollResult(DeviceMessage(rilvane_v4::RilvaneV4Message(v4::Position{2, 0.0125}))),
         PollResult(DeviceMessage(rilvane_v4::RilvaneV4Message(v4::Unrecognized{"?!"}))),
         PollResult(DeviceMessage(
             rilvane_v4::RilvaneV4Message(v4::EchoMode{orvex_hardware::devices::EchoMode::On}))),
         PollResult(platform::err(
             orvex_hardware::SerialError(orvex_hardware::SerialParseError{"Invalid Echo mode"}))),
         PollResult(DeviceMessage(rilvane_v4::RilvaneV4Message(
             v4::StatusReport{{.status_ok = 0xFF, .low_battery = 0x00, .connected = 0x01}}))),
         PollResult(DeviceMessage(rilvane_v4::RilvaneV4Message(v4::Position{1, 0.5}))),
         PollResult(platform::err(orvex_hardware::SerialError(orvex_hardware::IoError{
             orvex_hardware::IoErrorKind::BrokenPipe, "port vanished", 0})))});
    connect(port_of(DeviceFamily::RilvaneV4, "COM3"));

    // Connection (10), a position, eight statuses, a position, then the cleared connection.
    auto expected = std::vector<std::string>{"default-port-changed", "connected-port-changed"};
    expected.insert(expected.end(), 8, "axis-status-changed");
    expected.push_back("axis-position-changed");
    expected.insert(expected.end(), 8, "axis-status-changed");
    expected.push_back("axis-position-changed");
    const auto cleared = cleared_events();
    expected.insert(expected.end(), cleared.begin(), cleared.end());
    EXPECT_THAT(events_after(expected.size()), ElementsAreArray(expected));
    const auto events = page->events();
    // Positions show in the JSON multiplied by 1000: 0.0125 metres gives linear 12.5, and 0.5
    // gives 500.0.
    EXPECT_EQ(events[10].json, R"({"axis":2,"linear":12.5,"angular":null})");
    EXPECT_EQ(events[19].json, R"({"axis":1,"linear":500.0,"angular":null})");
    // The status report's first event is for axis 0, and the JSON names its three flags.
    EXPECT_EQ(
        events[11].json,
        R"({"axis":0,"status":{"type":"detailed","connected":true,"faulted":false,"low_battery":false}})");

    // Both errors were reported; only the I/O error dropped the device.
    const auto warned = [&](const std::string& fragment) {
        return eventually([&] {
            const auto lines = log.lines();
            return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                // Matches a warning line that contains the device error's debug form.
                return line.rfind("WARN", 0) == 0 &&
                       line.find("handle_device_error called: " + fragment) != std::string::npos;
            });
        });
    };
    // The parse error on the fourth poll left the device open, as the status report and position
    // after it show.
    EXPECT_TRUE(warned("SerialParseError(\"Invalid Echo mode\")"));
    // Reported after the disconnection, whose events are already in.
    EXPECT_TRUE(warned("IoError("));
    const auto device_events = backend->device_events();
    // One open and one close: only the broken-pipe error closed the device.
    ASSERT_EQ(device_events.size(), 2U);
    EXPECT_EQ(device_events[1].kind, Kind::Close);

    // The task goes on without a device and still takes messages.
    send(disconnect(*hardware));
    // Nine more cleared events show the task still handles messages after losing its device.
    EXPECT_TRUE(page->wait_for_events(expected.size() + 9));
}

TEST_F(HardwareTaskTest, DaskelStatusReportsTouchAxesZeroToTwoOnly) {
    // 7 is binary 111, so axes 0 to 2 open as connected: two port events plus three statuses.
    backend->accept("COM5", reported_status::DaskelV3{7});
    backend->queue_polls("COM5", {PollResult(DeviceMessage(daskel_v3::DaskelV3Message(
                                     daskel_v3::message::StatusReport{2})))});
    connect(port_of(DeviceFamily::DaskelV3, "COM5"));
    // Report 2 is binary 010 and sets axes 0 to 2 again: three more events, after which only axis
    // 1 is connected.
    ASSERT_TRUE(page->wait_for_events(2 + 3 + 3));
    EXPECT_EQ(page->events().size(), 8U);
    EXPECT_THAT(statuses(),
                ElementsAre(Connected{false}, Connected{true}, Connected{false}, AxisStatus{},
                            AxisStatus{}, AxisStatus{}, AxisStatus{}, AxisStatus{}));
}

TEST_F(HardwareTaskTest, ClosingTheQueueEndsTheTaskAndClosesTheDeviceQuietly) {
    backend->accept("COM3", reported_status::RilvaneV3{});
    connect(port_of(DeviceFamily::RilvaneV3, "COM3"));
    ASSERT_TRUE(page->wait_for_events(10));
    // Destroying the shared state closes the queue, and its thread waits for the task to end
    // before stopping.
    hardware.reset();  // waits for the task to end

    EXPECT_EQ(log.info_messages().back(), "Hardware background thread shutting down");
    EXPECT_EQ(backend->device_events().back().kind, Kind::Close);
    // Still ten: the device was closed by the task's destruction, not by disconnect_device, so no
    // cleared events follow.
    EXPECT_EQ(page->events().size(), 10U);
}

}  // namespace
}  // namespace scalvue::hardware

namespace scalvue::hardware {
namespace {

// Each test builds an app of its own on the fixture's pools, so that it can drop it.
using HardwareLifetime = platform::testing::AppTest;

// The task holds the application state, not the app handle, so the hardware state the app manages
// forms no cycle that would keep the app alive.
TEST_F(HardwareLifetime, AnAppThatHoldsItsHardwareStateCanStillEnd) {
    platform::shell::Emitter emitter;
    {
        auto own_app = platform::shell::AppHandle::create(
            std::make_shared<platform::testing::FakePage>(), workers.executor(), blocking);
        emitter = own_app.emitter();
        own_app.mount_events(events::change_event_table());
        own_app.manage(std::make_shared<state::SharedAppState>(
            state::AppState{state::default_axes(), events::announce_through(emitter), std::nullopt,
                            std::nullopt, 8}));
        own_app.manage(start_hardware(own_app, std::make_shared<testing::FakeDeviceBackend>()));
        // The emit succeeds while the app exists.
        ASSERT_TRUE(emitter.emit(events::NumberAxesShownChanged{1}));
    }
    // The last handle is gone, so the app is, and with it the hardware state and its task.
    EXPECT_FALSE(emitter.emit(events::NumberAxesShownChanged{1}));
}

// The app can end on the hardware thread: a native listener drops the last outside handle while
// the task emits, so the emit's own handle is the last one. The task must not wait for itself.
TEST_F(HardwareLifetime, AnAppEndingInsideAnEmitOfTheTaskStillEnds) {
    auto backend = std::make_shared<FakeDeviceBackend>();
    backend->accept("COM3", reported_status::RilvaneV3{});
    platform::shell::Emitter emitter;
    {
        // Held in a shared optional, so the listener can drop the handle from inside the emit.
        auto own_app = std::make_shared<std::optional<platform::shell::AppHandle>>(
            platform::shell::AppHandle::create(std::make_shared<platform::testing::FakePage>(),
                                               workers.executor(), blocking));
        emitter = (*own_app)->emitter();
        (*own_app)->mount_events(events::change_event_table());
        (*own_app)->manage(std::make_shared<state::SharedAppState>(
            state::AppState{state::default_axes(), events::announce_through(emitter), std::nullopt,
                            std::nullopt, 8}));
        auto hardware = start_hardware(**own_app, backend);
        (*own_app)->manage(hardware);
        (*own_app)->listen("connected-port-changed",
                           [own_app](const std::string&) { own_app->reset(); });
        const DevicePort port = DevicePort::rilvane_v3("COM3", SerialBaudRate::B9600, "3.4");
        // Once the task connects, its connected-port-changed emit runs the listener on the
        // hardware thread, which drops the last handle there.
        ASSERT_TRUE(run(connect_port(*hardware, port)));
    }
    // The queue closed with the app, so the task ends and closes its device.
    EXPECT_TRUE(eventually([&] {
        const auto device_events = backend->device_events();
        return !device_events.empty() && device_events.back().kind == Kind::Close;
    }));
    // The emitter fails once the app is gone.
    EXPECT_FALSE(emitter.emit(events::NumberAxesShownChanged{1}));
}

}  // namespace
}  // namespace scalvue::hardware
