/*
 * Runs one asio io_context on a fixed set of threads. The work guard keeps each thread's run()
 * from returning while the queue is empty. stop() releases the guard, stops the context and joins
 * the threads.
 */
#include "platform/runtime/worker_pool.hpp"

#include <algorithm>

namespace platform::runtime {

std::size_t default_worker_count() {
    // hardware_concurrency() may report 0 when unknown, and the max still gives 4.
    return std::max<std::size_t>(4, std::thread::hardware_concurrency());
}

WorkerPool::WorkerPool(std::size_t threads)
    : context_(static_cast<int>(std::max<std::size_t>(threads, 1))),
      work_(asio::make_work_guard(context_)) {
    // A request for 0 threads becomes 1, the same clamp as the concurrency hint above.
    threads = std::max<std::size_t>(threads, 1);
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) {
        // Started only after work_ exists, so run() cannot find an empty, unguarded context and
        // return at once.
        threads_.emplace_back([this] { context_.run(); });
    }
}

WorkerPool::~WorkerPool() {
    stop();
}

asio::any_io_executor WorkerPool::executor() {
    return context_.get_executor();
}

asio::io_context& WorkerPool::context() {
    return context_;
}

void WorkerPool::stop() {
    work_.reset();
    context_.stop();
    for (auto& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    // Cleared, so a second stop(), such as the destructor's after an explicit call, joins nothing.
    threads_.clear();
}

}  // namespace platform::runtime
