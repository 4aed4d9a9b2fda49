#pragma once

#include "platform/runtime/blocking_pool.hpp"
#include "platform/runtime/pool_shutdown.hpp"
#include "platform/runtime/worker_pool.hpp"
#include "platform/shell/app_handle.hpp"
#include "platform/shell/testing/fake_page_sink.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace platform::shell::tests {

// A running app over a fake page. The pools are declared first so they outlive the app.
class AppFixture : public ::testing::Test {
  protected:
    runtime::WorkerPool workers{2};
    runtime::BlockingPool blocking{1};
    runtime::PoolShutdown shutdown{workers, blocking};
    std::shared_ptr<testing::FakePageSink> page = std::make_shared<testing::FakePageSink>();
    std::optional<AppHandle> app = AppHandle::create(page, workers.executor(), blocking);
};

}  // namespace platform::shell::tests
