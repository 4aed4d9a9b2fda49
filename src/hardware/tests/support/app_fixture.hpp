#pragma once

// A running app for hardware tests: worker and blocking pools, a recording page, the change
// events mounted and the application state registered as the start-up does.

#include "events/announcer.hpp"
#include "events/payloads.hpp"
#include "hardware/tests/support/run_sync.hpp"
#include "platform/runtime/blocking_pool.hpp"
#include "platform/runtime/pool_shutdown.hpp"
#include "platform/runtime/worker_pool.hpp"
#include "platform/shell/app_handle.hpp"
#include "platform/shell/testing/fake_page_sink.hpp"
#include "state/app_state.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scalvue::testing {

class AppFixture : public ::testing::Test {
  protected:
    using Event = platform::shell::testing::FakePageSink::Event;

    AppFixture() {
        app.mount_events(events::change_event_table());
        app.manage(app_state);
    }

    template <class T>
    T run(asio::awaitable<T> task) {
        return run_sync(app.executor(), std::move(task));
    }

    state::Axes axes() { return run(state::read_axes(*app_state)); }

    std::vector<Event> page_events() const { return page->events(); }

    std::vector<std::string> page_event_names() const {
        std::vector<std::string> names;
        for (const auto& event : page->events()) {
            names.push_back(event.name);
        }
        return names;
    }

    bool page_has_events(std::size_t count) const {
        return eventually([&] { return page->events().size() >= count; });
    }

    platform::runtime::WorkerPool workers{4};
    platform::runtime::BlockingPool blocking{2};
    platform::runtime::PoolShutdown shutdown{workers, blocking};
    std::shared_ptr<platform::shell::testing::FakePageSink> page =
        std::make_shared<platform::shell::testing::FakePageSink>();
    platform::shell::AppHandle app =
        platform::shell::AppHandle::create(page, workers.executor(), blocking);
    std::shared_ptr<state::SharedAppState> app_state = std::make_shared<state::SharedAppState>(
        state::AppState{state::default_axes(), events::announce_through(app.emitter()),
                        std::nullopt, std::nullopt, 8});
};

}  // namespace scalvue::testing
