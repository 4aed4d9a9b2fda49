#pragma once

// Detached tasks with a handle that can be polled or waited on.

#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <type_traits>

namespace platform::runtime {

namespace detail {

struct TaskState {
    mutable std::mutex mutex;
    mutable std::condition_variable finished_changed;
    bool finished = false;

    void finish();
};

// Marks the task finished when the last copy of the completion handler goes away, whether it
// ran or was destroyed unrun because the executor shut down first: a waiter never hangs.
class TaskFinisher {
  public:
    explicit TaskFinisher(std::shared_ptr<TaskState> state) : state_(std::move(state)) {}
    ~TaskFinisher() { state_->finish(); }
    TaskFinisher(const TaskFinisher&) = delete;
    TaskFinisher& operator=(const TaskFinisher&) = delete;

  private:
    std::shared_ptr<TaskState> state_;
};

// Exceptions never cross a task boundary: they are reported here and the process goes on.
void report_task_exception(std::exception_ptr error);

}  // namespace detail

class TaskHandle {
  public:
    explicit TaskHandle(std::shared_ptr<detail::TaskState> state) : state_(std::move(state)) {}

    bool is_finished() const;
    // Blocks the calling thread until the task has ended. Never call it from the executor the
    // task runs on.
    void wait() const;

  private:
    std::shared_ptr<detail::TaskState> state_;
};

// Starts `task` on `ex` as an independent task; returns before the task has started.
template <class Executor>
TaskHandle spawn(Executor ex, asio::awaitable<void> task) {
    auto state = std::make_shared<detail::TaskState>();
    auto finisher = std::make_shared<detail::TaskFinisher>(state);
    asio::co_spawn(std::move(ex), std::move(task),
                   [finisher = std::move(finisher)](std::exception_ptr error) {
                       if (error) {
                           detail::report_task_exception(error);
                       }
                   });
    return TaskHandle(std::move(state));
}

// Same, for a callable that makes the task: the callable lives as long as the task, so a lambda
// coroutine may use its captures safely.
template <class Executor, class F>
requires std::is_invocable_r_v<asio::awaitable<void>, F&> TaskHandle spawn(Executor ex,
                                                                           F make_task) {
    return spawn(std::move(ex),
                 [](F f) -> asio::awaitable<void> { co_await f(); }(std::move(make_task)));
}

}  // namespace platform::runtime
