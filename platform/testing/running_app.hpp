#pragma once

// A running app over a fake page: the worker and blocking pools, joined before either is
// destroyed, and the app on them. What the app holds (events, states) is the test's to add. A test
// fixture inherits it next to ::testing::Test; a benchmark or a larger harness holds one.

#include "platform/runtime/blocking_pool.hpp"
#include "platform/runtime/pool_shutdown.hpp"
#include "platform/runtime/worker_pool.hpp"
#include "platform/shell/app_handle.hpp"
#include "platform/shell/invocation.hpp"
#include "platform/testing/fake_page.hpp"
#include "platform/testing/run_sync.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::testing {

class RunningApp {
  public:
    // `observer`: see FakePage.
    explicit RunningApp(std::shared_ptr<shell::PageSink> observer = nullptr);
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    // Runs `task` on the worker pool and returns its result (see run_sync).
    template <class T>
    T run(asio::awaitable<T> task) {
        return run_sync(workers.executor(), std::move(task));
    }

    // Starts command `command` through the shell's dispatch to `handler`, as the page would;
    // returns the call's id. Its reply is read with page->wait_for_settle.
    std::uint64_t start(const shell::InvokeHandler& handler, std::string command,
                        nlohmann::json args);

    // Declared in this order so that the pools outlive everything that runs on them, and are
    // both joined before either is destroyed.
    runtime::WorkerPool workers{4};
    runtime::BlockingPool blocking{2};
    runtime::PoolShutdown shutdown{workers, blocking};
    std::shared_ptr<FakePage> page;
    shell::AppHandle app;

  private:
    std::atomic<std::uint64_t> next_call_id_{0};
};

}  // namespace platform::testing
