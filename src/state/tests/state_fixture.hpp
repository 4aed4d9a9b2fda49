#pragma once

// AppState with the default axes inside a running app, plus the process-wide logger written to
// a temporary file so tests can read what the operations logged.

#include "events/announcer.hpp"
#include "events/payloads.hpp"
#include "platform/log/log.hpp"
#include "platform/testing/app_test.hpp"
#include "state/app_state.hpp"

#include <cstdio>
#include <string>

namespace scalvue::testing {

// The log lines written since the last call; every line has the fixed time below.
std::string take_log_lines();

inline constexpr std::string_view kLogTime = "2024-05-06T07:08:09.000000Z";

class StateFixture : public platform::testing::AppTest {
  protected:
    StateFixture() {
        app.mount_events(events::change_event_table());
        take_log_lines();
    }

    state::AppState initial_state() {
        return state::AppState{state::default_axes(), events::announce_through(app.emitter()),
                               std::nullopt, std::nullopt, 8};
    }

    // Changes the axes directly, as a test set-up, under the write lock.
    template <class Change>
    void edit(Change change) {
        auto guard = state.try_write();
        ASSERT_TRUE(guard);
        change(**guard);
    }

    // The state as the test sees it, taken without waiting (no other task holds the lock then).
    state::AppState snapshot() {
        auto guard = state.try_read();
        EXPECT_TRUE(guard);
        return **guard;
    }

    state::SharedAppState state{initial_state()};
    const events::EventAnnouncer<platform::shell::AppHandle> announcer{app};
};

}  // namespace scalvue::testing
