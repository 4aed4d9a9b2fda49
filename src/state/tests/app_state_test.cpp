/*
 * Exercises the hardware-side operations of AppState against a fixture whose fake page records
 * every emitted event. Each test drives an operation through run, then compares the recorded event
 * names and JSON payloads, the state read back with snapshot, and any log or standard-error text.
 * The cases cover position correction by units and configuration, connecting and disconnecting,
 * and status updates. They also cover failed emits, and the fact that these operations emit while
 * still holding the write lock without deadlocking a listener that schedules its own read.
 */
#include "state/app_state.hpp"

#include "state/json_forms.hpp"
#include "state/tests/state_fixture.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

namespace {

using namespace scalvue::state;
using orvex_hardware::DevicePort;
using orvex_hardware::SerialBaudRate;
using orvex_hardware::corrections::AngleDegrees;
using orvex_hardware::corrections::LengthMM;
using orvex_hardware::corrections::LinearAxisConfiguration;
using orvex_hardware::corrections::RatioCoefficient;
using Event = platform::testing::FakePage::Event;

// The expected JSON follows device_port_to_json's member order for this port.
const DevicePort kPortA = DevicePort::rilvane_v4("/dev/ttyUSB0", SerialBaudRate::B9600, "2.10");
const char* const kPortAJson =
    R"({"type":"rilvaneV4","comPort":"/dev/ttyUSB0","baudRate":"b9600","fwVersion":"2.10"})";

// A coroutine, not a capturing lambda: the frame must not refer to a lambda that is gone.
asio::awaitable<void> read_into(SharedAppState& state, std::promise<Axes>& seen) {
    // The promise is completed with the copy of the axes once the read lock is granted.
    seen.set_value(co_await read_axes(state));
}

using AppStateOps = scalvue::testing::StateFixture;

TEST_F(AppStateOps, PositionUpdateOverUnitsAndCorrections) {
    const LinearAxisConfiguration plain = LinearAxisConfiguration::default_configuration();
    const LinearAxisConfiguration gauge = LinearAxisConfiguration::angle_gage_default();
    // Offset 0.001 m and scale 2 with no pivot distance; the feet case expects 21.0 mm from a 0.01
    // m reading.
    const LinearAxisConfiguration scaled{LengthMM{0.001}, LengthMM{0.0}, RatioCoefficient{2.0},
                                         std::nullopt};
    struct Case {
        const char* what;
        Units units;
        LinearAxisConfiguration linear_config;
        LinearAxisConfiguration axial_config;
        double raw;
        const char* event;
    };
    // Readings are in metres and expected linear values in millimetres, so 0.123 gives 123.0. The
    // last two cases pair an axis with a configuration of the other kind and expect neither
    // position.
    const Case cases[] = {
        {"millimetres", Units::Millimeters, plain, gauge, 0.123,
         R"({"axis":3,"linear":123.0,"angular":null})"},
        {"inches use the same length", Units::Inches, plain, gauge, 0.123,
         R"({"axis":3,"linear":123.0,"angular":null})"},
        {"feet with scale and offset", Units::Feet, scaled, gauge, 0.01,
         R"({"axis":3,"linear":21.0,"angular":null})"},
        {"degrees through the gauge, clamped to 85", Units::Degrees, plain, gauge, 0.05,
         R"({"axis":3,"linear":null,"angular":85.0})"},
        {"degrees with a plain axial config", Units::Degrees, plain, plain, 0.05,
         R"({"axis":3,"linear":null,"angular":null})"},
        {"linear axis with a pivot distance", Units::Millimeters, gauge, gauge, 0.05,
         R"({"axis":3,"linear":null,"angular":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit([&](AppState& s) {
            s.axes[3].units = c.units;
            s.axes[3].linear_config = c.linear_config;
            s.axes[3].axial_config = c.axial_config;
            // Stale values from the previous case must not survive the update.
            s.axes[3].linear_position = LengthMM{9.0};
            s.axes[3].angular_position = AngleDegrees{9.0};
        });
        // Each case must add exactly one event, whatever the earlier cases emitted.
        const std::size_t events_before = page->events().size();
        run(update_axis_position(state, 3, c.raw));

        const auto events = page->events();
        ASSERT_EQ(events.size(), events_before + 1);
        // Parentheses keep the braced initializer's comma from splitting the macro arguments.
        EXPECT_EQ(events.back(), (Event{"axis-position-changed", c.event}));
        const RealAxis axis = snapshot().axes[3];
        EXPECT_EQ(axis.last_raw_position, c.raw);
        // The stored positions, converted by axis_to_json, must match the event's numbers, so the
        // event and the page form agree.
        const auto shown = axis_to_json(axis);
        const auto event = nlohmann::ordered_json::parse(c.event);
        EXPECT_EQ(shown["linearPosition"], event["linear"]);
        EXPECT_EQ(shown["angularPosition"], event["angular"]);
    }
}

TEST_F(AppStateOps, PositionOfAxisEightOrMoreIsIgnoredSilently) {
    const AppState before = snapshot();
    // Axis 8 is one past the last, and 1000 checks a far index; neither emits, changes the axes
    // nor logs.
    run(update_axis_position(state, 8, 0.5));
    run(update_axis_position(state, 1000, 0.5));
    EXPECT_TRUE(page->events().empty());
    EXPECT_EQ(snapshot().axes, before.axes);
    EXPECT_EQ(scalvue::testing::take_log_lines(), "");
}

TEST_F(AppStateOps, SameReadingTwiceGivesTwoEvents) {
    // Identical readings are not de-duplicated; 0.001 m shows as 1.0 mm both times.
    run(update_axis_position(state, 0, 0.001));
    run(update_axis_position(state, 0, 0.001));
    const Event expected{"axis-position-changed", R"({"axis":0,"linear":1.0,"angular":null})"};
    EXPECT_EQ(page->events(), (std::vector<Event>{expected, expected}));
}

TEST_F(AppStateOps, ConnectingAnnouncesANewDefaultPortFirst) {
    // The state starts with no default port, so connecting sets it and announces that before the
    // connection.
    run(set_connected_device(state, kPortA));
    EXPECT_EQ(page->events(),
              (std::vector<Event>{
                  {"default-port-changed", R"({"port":"/dev/ttyUSB0"})"},
                  {"connected-port-changed", std::string(R"({"port":)") + kPortAJson + "}"},
              }));
    EXPECT_EQ(snapshot().default_port, "/dev/ttyUSB0");
    EXPECT_EQ(snapshot().connected_port, kPortA);
}

TEST_F(AppStateOps, ConnectingToTheDefaultPortAnnouncesOnlyTheConnection) {
    // With the default already equal, only the connection event is sent.
    edit([](AppState& s) { s.default_port = "/dev/ttyUSB0"; });
    run(set_connected_device(state, kPortA));
    EXPECT_EQ(page->events(),
              (std::vector<Event>{
                  {"connected-port-changed", std::string(R"({"port":)") + kPortAJson + "}"}}));
}

TEST_F(AppStateOps, PortNamesAreComparedByteForByte) {
    // Only case differs from the connected port's name, and the comparison treats it as a
    // different port, so the default is replaced.
    edit([](AppState& s) { s.default_port = "/DEV/TTYUSB0"; });
    const DevicePort other = DevicePort::daskel_v3("/dev/ttyUSB0", SerialBaudRate::B19200, "3");
    run(set_connected_device(state, other));
    const auto events = page->events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (Event{"default-port-changed", R"({"port":"/dev/ttyUSB0"})"}));
    EXPECT_EQ(events[1].name, "connected-port-changed");
    EXPECT_EQ(snapshot().connected_port, other);
}

TEST_F(AppStateOps, DisconnectClearsReadingsAndStatusesAndKeepsTheDefaultPort) {
    run(set_connected_device(state, kPortA));
    for (std::size_t axis = 0; axis < kAxisCount; ++axis) {
        // Gives every axis a reading from 0.0 to 0.07 m and a connected status, so the disconnect
        // has something to clear.
        run(update_axis_position(state, axis, 0.01 * static_cast<double>(axis)));
        ASSERT_TRUE(run(update_axis_status(state, axis, AxisStatus::Connected{true})));
    }
    // Settings edited after connecting must survive the disconnect.
    edit([](AppState& s) {
        s.axes[5].name = "Spindle";
        s.axes[5].units = Units::Degrees;
    });
    const AppState connected = snapshot();
    const auto events_before = page->events().size();

    run(unset_connected_device(state));

    // One port event, followed by a None status for each axis in index order.
    std::vector<Event> expected{{"connected-port-changed", R"({"port":null})"}};
    for (int axis = 0; axis < 8; ++axis) {
        expected.push_back({"axis-status-changed", "{\"axis\":" + std::to_string(axis) +
                                                       ",\"status\":{\"type\":\"none\"}}"});
    }
    const auto events = page->events();
    EXPECT_EQ(std::vector<Event>(events.begin() + static_cast<std::ptrdiff_t>(events_before),
                                 events.end()),
              expected);

    const AppState after = snapshot();
    EXPECT_EQ(after.default_port, "/dev/ttyUSB0");
    EXPECT_EQ(after.connected_port, std::nullopt);
    for (std::size_t i = 0; i < kAxisCount; ++i) {
        // Builds what each axis should be: the connected snapshot with status and all three
        // readings cleared and settings untouched.
        RealAxis settings_only = connected.axes[i];
        settings_only.status = AxisStatus::None{};
        settings_only.last_raw_position.reset();
        settings_only.linear_position.reset();
        settings_only.angular_position.reset();
        EXPECT_EQ(after.axes[i], settings_only) << i;
    }
}

TEST_F(AppStateOps, DisconnectWhenNothingIsConnectedStillAnnouncesNineEvents) {
    run(unset_connected_device(state));
    // A connection error produces the same nine events as a disconnect, so the two calls give 18.
    run(handle_device_connection_error(
        state, orvex_hardware::DeviceNotTarvimoxDevice{"COM4", SerialBaudRate::B115200}));
    const auto events = page->events();
    ASSERT_EQ(events.size(), 18u);
    EXPECT_EQ(events[0], (Event{"connected-port-changed", R"({"port":null})"}));
    // Index 9 is the start of the second batch, and 17 is its last status event.
    EXPECT_EQ(events[9], (Event{"connected-port-changed", R"({"port":null})"}));
    EXPECT_EQ(events[17], (Event{"axis-status-changed", R"({"axis":7,"status":{"type":"none"}})"}));
    // No connection ever succeeded, so the default port is still unset.
    EXPECT_EQ(snapshot().default_port, std::nullopt);
}

TEST_F(AppStateOps, StatusUpdatesEmitEveryTimeAndRefuseAxisEight) {
    // Connected true, faulted false, low battery true, matching the JSON expected below.
    const AxisStatus detailed = AxisStatus::Detailed{true, false, true};
    EXPECT_TRUE(run(update_axis_status(state, 2, detailed)));
    EXPECT_TRUE(run(update_axis_status(state, 2, detailed)));
    // Unlike a position update, a status update at index 8 returns the index error text instead of
    // being ignored.
    const auto refused = run(update_axis_status(state, 8, AxisStatus::Connected{true}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Axis index must be between 0 and 7");

    const Event kExpected{"axis-status-changed",
                          R"({"axis":2,"status":{"type":"detailed","connected":true,)"
                          R"("faulted":false,"low_battery":true}})"};
    EXPECT_EQ(page->events(), (std::vector<Event>{kExpected, kExpected}));
    EXPECT_EQ(snapshot().axes[2].status, detailed);
}

TEST_F(AppStateOps, FailedStatusEmitReturnsTheTextAndKeepsTheStatus) {
    page->fail_with("page is gone");
    ::testing::internal::CaptureStderr();
    // A failed status emit is returned to the caller rather than printed to stderr, and the status
    // is stored anyway.
    const auto result = run(update_axis_status(state, 4, AxisStatus::Connected{true}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "page is gone");
    EXPECT_EQ(snapshot().axes[4].status, AxisStatus(AxisStatus::Connected{true}));
}

TEST_F(AppStateOps, FailedHardwareEmitsArePrintedAndTheChangesStay) {
    page->fail_with("page is gone");
    ::testing::internal::CaptureStderr();
    run(update_axis_position(state, 1, 0.002));
    run(set_connected_device(state, kPortA));
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // Each failed hardware-side emit prints one line naming the event; connecting with no default
    // port tries two events.
    EXPECT_EQ(printed,
              "Failed to emit AxisPositionChanged event: page is gone\n"
              "Failed to emit DefaultPortChanged event: page is gone\n"
              "Failed to emit ConnectedPortChanged event: page is gone\n");
    const AppState after = snapshot();
    EXPECT_EQ(after.axes[1].last_raw_position, 0.002);
    EXPECT_EQ(after.axes[1].linear_position, LengthMM{0.002});
    EXPECT_EQ(after.default_port, "/dev/ttyUSB0");
    EXPECT_EQ(after.connected_port, kPortA);

    ::testing::internal::CaptureStderr();
    run(unset_connected_device(state));
    const std::string disconnect = ::testing::internal::GetCapturedStderr();
    // rfind from position 0 checks that the output starts with the port line.
    EXPECT_EQ(disconnect.rfind("Failed to emit ConnectedPortChanged event: page is gone\n", 0), 0u);
    // Every one was attempted although each failed.
    EXPECT_EQ(std::count(disconnect.begin(), disconnect.end(), '\n'), 9);
    EXPECT_EQ(snapshot().connected_port, std::nullopt);
}

TEST_F(AppStateOps, HardwareSideEmitsHappenUnderTheWriteLock) {
    std::vector<bool> lock_free_during_emit;
    for (const char* event : {"default-port-changed", "connected-port-changed",
                              "axis-position-changed", "axis-status-changed"}) {
        // try_read succeeds only if no writer holds the lock, so each listener records whether the
        // emitting operation still held it.
        app.listen(event, [&](const std::string&) {
            // Listeners run on the emitting thread; the test body is waiting in run().
            lock_free_during_emit.push_back(state.try_read().has_value());
        });
    }
    run(set_connected_device(state, kPortA));
    run(update_axis_position(state, 0, 0.1));
    ASSERT_TRUE(run(update_axis_status(state, 0, AxisStatus::Connected{true})));
    run(unset_connected_device(state));
    // Thirteen emits: two for connecting, one position, one status and nine for the disconnect.
    EXPECT_EQ(lock_free_during_emit, std::vector<bool>(13, false));
}

TEST_F(AppStateOps, ListenerThatSchedulesAReadDoesNotDeadlock) {
    std::promise<Axes> seen;
    std::atomic<bool> once{false};
    app.listen("axis-position-changed", [&](const std::string&) {
        // Only the first event spawns the read, so a second position event cannot complete the
        // promise twice.
        if (once.exchange(true))
            return;
        // Only posts: the read waits until the emitting operation has released the lock.
        app.spawn_task(read_into(state, seen));
    });
    run(update_axis_position(state, 6, 0.25));
    auto future = seen.get_future();
    // Bounded wait, so a deadlock fails the test instead of hanging it.
    ASSERT_EQ(future.wait_for(platform::testing::kEventuallyGuard), std::future_status::ready);
    const Axes axes = future.get();
    // The read sees the reading written by the operation whose event triggered it.
    EXPECT_EQ(axes[6].last_raw_position, 0.25);
    EXPECT_EQ(axes[6].linear_position, LengthMM{0.25});
}

TEST_F(AppStateOps, ReadAxesCopiesEverythingIncludingTheRawReading) {
    run(update_axis_position(state, 2, 0.3));
    // read_axes returns the whole axes, raw reading included, unlike axis_to_json.
    const Axes axes = run(read_axes(state));
    EXPECT_EQ(axes, snapshot().axes);
    EXPECT_EQ(axes[2].last_raw_position, 0.3);
}

TEST_F(AppStateOps, DeviceErrorIsOnlyAWarning) {
    const AppState before = snapshot();
    handle_device_error(orvex_hardware::SerialParseError{"Invalid axis index"});
    // An unrecognized message adds no log line: only the device error's warning is expected.
    handle_unrecognized_message("?? garbage");
    EXPECT_EQ(scalvue::testing::take_log_lines(),
              std::string(scalvue::testing::kLogTime) +
                  "  WARN handle_device_error{error=SerialParseError(\"Invalid axis index\")}: "
                  "handle_device_error called: SerialParseError(\"Invalid axis index\")\n");
    EXPECT_TRUE(page->events().empty());
    EXPECT_EQ(snapshot().axes, before.axes);
}

TEST_F(AppStateOps, SpansNestUnderTheCallersSpan) {
    const platform::log::Span hardware("hardware_task");
    // Passing the span makes its name a prefix of the warning's span path.
    handle_device_error(orvex_hardware::SerialParseError{"Invalid echo mode"}, &hardware);
    EXPECT_EQ(
        scalvue::testing::take_log_lines(),
        std::string(scalvue::testing::kLogTime) +
            "  WARN hardware_task:handle_device_error{error=SerialParseError(\"Invalid echo "
            "mode\")}: handle_device_error called: SerialParseError(\"Invalid echo mode\")\n");
}

}  // namespace
