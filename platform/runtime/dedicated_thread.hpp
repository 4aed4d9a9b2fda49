#pragma once

// A single-thread executor of its own, for a task whose blocking calls must stay off the pool.

#include <asio/any_io_executor.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <thread>

namespace platform::runtime {

class DedicatedThread {
  public:
    DedicatedThread();
    ~DedicatedThread();
    DedicatedThread(const DedicatedThread&) = delete;
    DedicatedThread& operator=(const DedicatedThread&) = delete;

    asio::any_io_executor executor();
    bool running_in_this_thread() const { return std::this_thread::get_id() == thread_.get_id(); }

    // Stops the io_context and joins the thread. Must not be called from the thread itself.
    void stop();

  private:
    asio::io_context context_{1};
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::thread thread_;
};

}  // namespace platform::runtime
