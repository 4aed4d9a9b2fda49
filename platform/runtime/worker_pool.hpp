#pragma once

// The multi-thread scheduler the application's tasks run on: one io_context shared by N threads.

#include <asio/any_io_executor.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

#include <cstddef>
#include <thread>
#include <vector>

namespace platform::runtime {

// max(4, hardware cores): a task that blocks one thread (the hardware task) must never starve
// the others on a small machine.
std::size_t default_worker_count();

class WorkerPool {
  public:
    explicit WorkerPool(std::size_t threads = default_worker_count());
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    asio::any_io_executor executor();
    asio::io_context& context();

    // Stops the io_context and joins the threads. Must not be called from one of them.
    void stop();

  private:
    asio::io_context context_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::vector<std::thread> threads_;
};

}  // namespace platform::runtime
