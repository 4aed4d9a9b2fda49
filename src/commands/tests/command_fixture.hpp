#pragma once

// A running app with the change events mounted, and a way to invoke a command by name through the
// shell's dispatch exactly as the page would.

#include "commands/dispatch.hpp"
#include "events/announcer.hpp"
#include "events/payloads.hpp"
#include "platform/testing/app_test.hpp"
#include "state/app_state.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace scalvue::commands::tests {

using platform::testing::FakePage;
using Settle = FakePage::Settle;
using platform::testing::eventually;

class CommandFixture : public platform::testing::AppTest {
  protected:
    CommandFixture() { app.mount_events(events::change_event_table()); }

    // Registers AppState as the start-up does; the returned lock is the managed one.
    std::shared_ptr<state::SharedAppState> manage_app_state() {
        auto shared = std::make_shared<state::SharedAppState>(
            state::AppState{state::default_axes(), events::announce_through(app.emitter()),
                            std::nullopt, std::nullopt, 3});
        app.manage(shared);
        return shared;
    }

    // Starts the command as the shell would; the call's id is returned.
    std::uint64_t start(std::string command, nlohmann::json args) {
        return RunningApp::start(&dispatch_command, std::move(command), std::move(args));
    }

    Settle await_settle(std::uint64_t id) {
        auto settled = page->wait_for_settle(id);
        if (!settled) {
            ADD_FAILURE() << "call " << id << " was not answered";
            return Settle{id, false, "<no reply>"};
        }
        return *settled;
    }

    Settle invoke(std::string command, nlohmann::json args = nlohmann::json::object()) {
        return await_settle(start(std::move(command), std::move(args)));
    }

    // The state as a test sees it, taken without waiting (no other task holds the lock then).
    state::AppState snapshot(state::SharedAppState& shared) {
        auto guard = shared.try_read();
        EXPECT_TRUE(guard.has_value());
        return **guard;
    }
};

// The JSON text of a rejection with `text`.
inline std::string rejection(std::string_view text) {
    return nlohmann::json(std::string(text)).dump();
}

}  // namespace scalvue::commands::tests
