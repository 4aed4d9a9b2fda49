/*
 * Tests, on a real app and a real database file, how the persistence listeners turn emitted change
 * events into writes made by the persistence worker. The fixture builds AppState from the stored
 * settings, spawns the worker on the receiving end of a bounded channel and registers the
 * listeners on the sending end, the two sharing one Backlog. Tests emit events or change state,
 * call settle to wait until the worker has caught up, and read rows back through Peek. The cases
 * cover payload decoding, rows that follow memory rather than payloads, live values that are never
 * written, order under a full queue, and concurrent writers.
 */
#include "persistence/listeners.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <thread>

#include "events/announcer.hpp"
#include "events/payloads.hpp"
#include "persistence/settings.hpp"
#include "persistence/tests/support.hpp"
#include "persistence/worker.hpp"
#include "platform/testing/app_test.hpp"
#include "state/setting_operations.hpp"

namespace scalvue::persistence::tests {
namespace {

// The start-up's persistence, on a real app and a real file: AppState from the stored settings,
// the worker, and the listeners.
class PersistedApp : public platform::testing::AppTest {
  protected:
    // The event table is mounted before AppState announces through the app's emitter. The worker
    // is spawned on the receiver before the listeners get the sender, so every delivery has a
    // consumer.
    PersistedApp() {
        app.mount_events(events::change_event_table());
        const auto settings = load_settings(store.database);
        shared = std::make_shared<state::SharedAppState>(
            state::AppState{settings.axes, events::announce_through(app.emitter()),
                            settings.default_port, std::nullopt, settings.number_axes_shown});
        app.manage(shared);
        // The queue is bounded by kPersistenceQueueCapacity; the full-queue test shows deliveries
        // wait rather than being dropped.
        auto [sender, receiver] =
            platform::runtime::make_channel<PersistenceMessage>(kPersistenceQueueCapacity);
        platform::runtime::spawn(
            workers.executor(),
            persistence_worker(std::move(receiver), store.database, blocking, {}, backlog));
        register_persistence_listeners(app, std::move(sender), backlog);
    }

    // Returns once everything emitted before has been written: deliveries are handled in
    // emission order and written in queue order, so the row of this last change comes last.
    void settle() {
        // A new name on each call ensures the awaited row cannot already hold it from an earlier
        // settle.
        const std::string name = "sync-" + std::to_string(++syncs_);
        // Axis 7 serves as the sync channel, so no test may check the name of axis 7.
        ASSERT_TRUE(run(state::set_axis_name(*shared, 7, name, announcer)).has_value());
        EXPECT_TRUE(eventually(
            [&] { return peek.one("SELECT name FROM axes WHERE axis_index = 7") == name; }));
    }

    // Changes the axis in memory without any event, as if the event were still on its way.
    void change_quietly(std::size_t axis, std::string name) {
        // try_write does not block; if the lock is held the test stops here instead of waiting.
        auto guard = shared->try_write();
        ASSERT_TRUE(guard.has_value());
        (*guard)->axes[axis].name = std::move(name);
    }

    std::shared_ptr<Backlog> backlog = std::make_shared<Backlog>();
    FreshStore store;
    Peek peek{store.path};
    std::shared_ptr<state::SharedAppState> shared;
    const events::EventAnnouncer<platform::shell::AppHandle> announcer{app};

  private:
    int syncs_ = 0;
};

// Each step emits one event, waits, and checks both the stored value and what reached stderr. A
// payload that does not decode writes nothing, so the value of the step before stays: wrong types,
// a missing field, a non-object. A null port clears the stored port and a blank port is stored as
// given. 260 is stored as 4 and 256 as 1, which fits keeping the low eight bits and then clamping
// to 1..8. Only axis 8 logs a warning; other bad axis fields are dropped silently.
TEST_F(PersistedApp, EachListenedEventBecomesItsRequest) {
    struct Step {
        std::string event;
        std::string payload;
        std::string query;
        std::string stored;
        std::string warning = "";
    };
    // max() over zero rows still yields one NULL row, so this query always returns one value and
    // reads 'none' when no port is stored.
    const std::string kPort =
        "SELECT ifnull(max(value), 'none') FROM app_config WHERE key = 'default_port'";
    const std::string kShown = "SELECT value FROM app_config WHERE key = 'number_axes_shown'";
    const std::string kName2 = "SELECT name FROM axes WHERE axis_index = 2";
    const Step steps[] = {
        {"default-port-changed", R"({"port":"COM5"})", kPort, "COM5"},
        {"default-port-changed", R"({"port":"COM5"})", kPort, "COM5"},
        {"default-port-changed", R"({"port":null})", kPort, "none"},
        {"default-port-changed", R"({"port":"COM6"})", kPort, "COM6"},
        {"default-port-changed", R"({"port":5})", kPort, "none"},
        {"default-port-changed", R"({"port":"COM7"})", kPort, "COM7"},
        {"default-port-changed", R"({})", kPort, "COM7"},
        {"default-port-changed", R"("COM8")", kPort, "COM7"},
        {"default-port-changed", R"({"port":"  "})", kPort, "  "},
        {"number-axes-shown-changed", R"({"number_axes_shown":260})", kShown, "4"},
        {"number-axes-shown-changed", R"({"number_axes_shown":256})", kShown, "1"},
        {"number-axes-shown-changed", R"({"number_axes_shown":5})", kShown, "5"},
        {"number-axes-shown-changed", R"({"number_axes_shown":-1})", kShown, "5"},
        {"number-axes-shown-changed", R"({"number_axes_shown":3.5})", kShown, "5"},
        {"number-axes-shown-changed", R"({"number_axes_shown":"3"})", kShown, "5"},
        {"number-axes-shown-changed", R"({"shown":3})", kShown, "5"},
        {"axis-name-changed", R"({"axis":8,"name":"x"})", kName2, "Angle",
         "WARNING: Invalid axis index: 8\n"},
        {"axis-name-changed", R"({"axis":"2","name":"x"})", kName2, "Angle"},
        {"axis-name-changed", R"({"axis":-2,"name":"x"})", kName2, "Angle"},
        {"axis-name-changed", R"({"axis":2.0,"name":"x"})", kName2, "Angle"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.event + " " + step.payload);
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(app.emit_json(step.event, nlohmann::ordered_json::parse(step.payload)));
        settle();
        // Capture spans both the emission and settle, so a warning logged by the listener or the
        // worker is caught.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), step.warning);
        EXPECT_EQ(peek.one(step.query), step.stored);
    }
    // At the end app_config holds only its two keys, so no payload created any other key.
    EXPECT_EQ(peek.one("SELECT count(*) FROM app_config"), "2");
}

// Forty changes go round the eight axes, axis i % 8 each time, so the last one each axis sees is i
// = 32 + axis, giving "name 32" to "name 39". Each is followed by a delivery that yields no
// request, to show that such deliveries also leave the backlog.
TEST_F(PersistedApp, TheBacklogEmptiesOnlyOnceEveryHeardChangeIsWritten) {
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(run(state::set_axis_name(*shared, static_cast<std::size_t>(i % 8),
                                             "name " + std::to_string(i), announcer))
                        .has_value());
        // Deliveries that give no request are counted off too.
        ASSERT_TRUE(app.emit_json("axis-name-changed", {{"axis", "bad"}}));
    }
    ASSERT_TRUE(backlog->wait_until_empty(std::chrono::seconds(20)));
    EXPECT_EQ(peek.column("SELECT name FROM axes ORDER BY axis_index"),
              (std::vector<std::string>{"name 32", "name 33", "name 34", "name 35", "name 36",
                                        "name 37", "name 38", "name 39"}));
}

// settle touches only axis 7, so axis 3's row can only come from the event under test, which saves
// the whole axis as memory holds it.
TEST_F(PersistedApp, AxisEventsSaveTheAxisAsAppStateHoldsIt) {
    for (std::string event :
         {"axis-name-changed", "axis-linear-config-changed", "axis-axial-config-changed",
          "axis-units-changed", "axis-precision-changed", "axis-fractional-mode-changed"}) {
        SCOPED_TRACE(event);
        // The payload's own value plays no part: the row follows memory.
        change_quietly(3, "set before " + event);
        ASSERT_TRUE(app.emit_json(event, {{"axis", 3}, {"name", "payload"}}));
        settle();
        EXPECT_EQ(peek.one("SELECT name FROM axes WHERE axis_index = 3"), "set before " + event);
    }
}

// None of these four events may write a row: after settle, axis 1 still holds its seeded name "Y"
// although memory holds another.
TEST_F(PersistedApp, LiveValuesAreNeverWritten) {
    change_quietly(1, "must not be stored");
    const auto before = peek.column("SELECT name FROM axes ORDER BY axis_index");
    ASSERT_TRUE(
        app.emit_json("axis-status-changed", {{"axis", 1}, {"status", {{"type", "none"}}}}));
    ASSERT_TRUE(app.emit_json("axis-position-changed",
                              {{"axis", 1}, {"linear", 1.0}, {"angular", nullptr}}));
    ASSERT_TRUE(app.emit_json("connected-port-changed", {{"port", nullptr}}));
    ASSERT_TRUE(app.emit_json("axis-changed", {{"axis", 1}}));
    settle();
    EXPECT_EQ(peek.one("SELECT name FROM axes WHERE axis_index = 1"), "Y");
}

// HeldConnection keeps the worker from writing, so three queues' worth of events pile up behind a
// full queue. After release, the stored port must be the last one emitted, COM followed by 3 ×
// capacity.
TEST_F(PersistedApp, DeliveriesAreHandledInEmissionOrderWhileTheQueueIsFull) {
    // Stall the worker so that the queue fills and deliveries pile up behind it.
    HeldConnection held(store.database);
    constexpr int kEvents = 3 * kPersistenceQueueCapacity;
    for (int i = 1; i <= kEvents; ++i) {
        ASSERT_TRUE(app.emit_json("default-port-changed", {{"port", fmt::format("COM{}", i)}}));
    }
    held.release();
    settle();
    EXPECT_EQ(peek.one("SELECT value FROM app_config WHERE key = 'default_port'"),
              fmt::format("COM{}", kEvents));
}

// Four tasks change axis 1 at once, two by name and two by units, for 60 rounds each. After all
// finish, the row must equal memory in all four text columns, whatever order the changes landed
// in.
TEST_F(PersistedApp, InterleavedChangesOfOneAxisLeaveTheRowEqualToMemory) {
    constexpr int kRounds = 60;
    const state::Units cycle[] = {state::Units::Millimeters, state::Units::Feet,
                                  state::Units::Degrees, state::Units::Inches};
    std::vector<platform::runtime::TaskHandle> tasks;
    for (int writer = 0; writer < 4; ++writer) {
        tasks.push_back(
            platform::runtime::spawn(workers.executor(), [&, writer]() -> asio::awaitable<void> {
                for (int round = 0; round < kRounds; ++round) {
                    const state::Outcome announced =
                        writer % 2 == 0
                            ? co_await state::set_axis_name(
                                  *shared, 1, fmt::format("w{}-r{}", writer, round), announcer)
                            : co_await state::set_axis_units(
                                  *shared, 1, cycle[(round + writer) % 4], announcer);
                    EXPECT_TRUE(announced) << "writer " << writer << ", round " << round;
                }
            }));
    }
    for (auto& task : tasks) {
        task.wait();
    }
    settle();

    const state::RealAxis memory = (*shared->try_read())->axes[1];
    EXPECT_EQ(
        peek.one("SELECT name || '|' || units || '|' || precision || '|' || "
                 "fractional_mode FROM axes WHERE axis_index = 1"),
        fmt::format("{}|{}|{}|{}", memory.name, state::to_text(memory.units),
                    state::to_text(memory.precision), state::to_text(memory.fractional_mode)));
    // The last round is 59, so the final name came from one name writer's last round.
    EXPECT_THAT(memory.name, ::testing::EndsWith(fmt::format("-r{}", kRounds - 1)));
}

}  // namespace
}  // namespace scalvue::persistence::tests
