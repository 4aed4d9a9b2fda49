#pragma once

// A running app for hardware tests: the change events mounted and the application state
// registered as the start-up does.

#include "events/announcer.hpp"
#include "events/payloads.hpp"
#include "platform/testing/app_test.hpp"
#include "state/app_state.hpp"

#include <memory>
#include <optional>

namespace scalvue::testing {

class AppFixture : public platform::testing::AppTest {
  protected:
    using Event = platform::testing::FakePage::Event;

    AppFixture() {
        app.mount_events(events::change_event_table());
        app.manage(app_state);
    }

    state::Axes axes() { return run(state::read_axes(*app_state)); }

    std::shared_ptr<state::SharedAppState> app_state = std::make_shared<state::SharedAppState>(
        state::AppState{state::default_axes(), events::announce_through(app.emitter()),
                        std::nullopt, std::nullopt, 8});
};

}  // namespace scalvue::testing
