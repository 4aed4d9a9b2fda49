/*
 * Completes the detached-task bookkeeping: finish sets the shared flag under the mutex and wakes
 * every waiter, while is_finished and wait read that same flag under the same mutex.
 */
#include "platform/runtime/spawn.hpp"

#include <cstdio>
#include <exception>

namespace platform::runtime {

namespace detail {

void TaskState::finish() {
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    // Notifying after the lock is released lets woken waiters take the mutex at once.
    finished_changed.notify_all();
}

void report_task_exception(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "task failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "task failed with an unknown exception\n");
    }
}

}  // namespace detail

bool TaskHandle::is_finished() const {
    std::lock_guard lock(state_->mutex);
    return state_->finished;
}

void TaskHandle::wait() const {
    std::unique_lock lock(state_->mutex);
    state_->finished_changed.wait(lock, [this] { return state_->finished; });
}

}  // namespace platform::runtime
