#pragma once

// A running app over a fake page with the change events mounted, and a way to run a coroutine
// to its end from a test thread. Shared by the state and events tests.

#include "events/payloads.hpp"
#include "platform/runtime/blocking_pool.hpp"
#include "platform/runtime/worker_pool.hpp"
#include "platform/shell/app_handle.hpp"
#include "platform/shell/testing/fake_page_sink.hpp"

#include <gtest/gtest.h>
#include <asio/co_spawn.hpp>
#include <asio/use_future.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace scalvue::testing {

using Event = platform::shell::testing::FakePageSink::Event;

class RunningApp : public ::testing::Test {
  protected:
    RunningApp() { app.mount_events(events::change_event_table()); }

    // Runs `task` on the worker pool and waits for it. A task that does not finish within the
    // guard has deadlocked: the process stops rather than hang or touch a dead fixture.
    template <class T>
    T finish(asio::awaitable<T> task) {
        auto future = asio::co_spawn(workers.executor(), std::move(task), asio::use_future);
        if (future.wait_for(kDeadlockGuard) != std::future_status::ready) {
            std::fprintf(stderr, "task did not finish within the deadlock guard\n");
            std::abort();
        }
        return future.get();
    }

    std::vector<Event> page_events() const { return page->events(); }

    static constexpr std::chrono::seconds kDeadlockGuard{20};

    // The pools are declared first so they outlive the app.
    platform::runtime::WorkerPool workers{4};
    platform::runtime::BlockingPool blocking{1};
    std::shared_ptr<platform::shell::testing::FakePageSink> page =
        std::make_shared<platform::shell::testing::FakePageSink>();
    platform::shell::AppHandle app =
        platform::shell::AppHandle::create(page, workers.executor(), blocking);
};

}  // namespace scalvue::testing
