#pragma once

// A running app over a fake page with the change events mounted, and a way to run a coroutine
// to its end from a test thread. Shared by the state and events tests.

#include "events/payloads.hpp"
#include "platform/runtime/blocking_pool.hpp"
#include "platform/runtime/pool_shutdown.hpp"
#include "platform/runtime/worker_pool.hpp"
#include "platform/shell/app_handle.hpp"
#include "platform/shell/testing/fake_page_sink.hpp"

#include <gtest/gtest.h>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <type_traits>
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
        std::promise<T> promise;
        auto future = promise.get_future();
        asio::co_spawn(workers.executor(), deliver(std::move(task), promise), asio::detached);
        if (future.wait_for(kDeadlockGuard) != std::future_status::ready) {
            std::fprintf(stderr, "task did not finish within the deadlock guard\n");
            std::abort();
        }
        return future.get();
    }

    std::vector<Event> page_events() const { return page->events(); }

    // Results need not be default-constructible, unlike with asio::use_future.
    template <class T>
    static asio::awaitable<void> deliver(asio::awaitable<T> task, std::promise<T>& promise) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                promise.set_value();
            } else {
                promise.set_value(co_await std::move(task));
            }
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
    }

    static constexpr std::chrono::seconds kDeadlockGuard{20};

    // The pools are declared first so they outlive the app.
    platform::runtime::WorkerPool workers{4};
    platform::runtime::BlockingPool blocking{1};
    platform::runtime::PoolShutdown shutdown{workers, blocking};
    std::shared_ptr<platform::shell::testing::FakePageSink> page =
        std::make_shared<platform::shell::testing::FakePageSink>();
    platform::shell::AppHandle app =
        platform::shell::AppHandle::create(page, workers.executor(), blocking);
};

}  // namespace scalvue::testing
