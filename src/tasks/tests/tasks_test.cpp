#include "tasks/tasks.hpp"

#include "platform/runtime/worker_pool.hpp"
#include "platform/testing/run_sync.hpp"

#include <gtest/gtest.h>

namespace scalvue::tasks {
namespace {

using platform::runtime::StopFlag;
using platform::testing::run_sync;

class TasksTest : public ::testing::Test {
  protected:
    StopFlag register_task(std::uint32_t id) {
        return run_sync(pool.executor(), tasks.register_task(id));
    }
    void stop(std::uint32_t id) { run_sync(pool.executor(), tasks.stop(id)); }
    void release(std::uint32_t id, StopFlag flag) {
        run_sync(pool.executor(), tasks.release(id, std::move(flag)));
    }

    platform::runtime::WorkerPool pool{2};
    std::chrono::steady_clock::time_point now{};
    Tasks tasks{[this] { return now; }};
};

TEST_F(TasksTest, StopSetsTheFlagOfThatIdOnlyAndOnlyOnce) {
    const StopFlag first = register_task(7);
    const StopFlag other = register_task(8);
    EXPECT_FALSE(first.stop_requested());

    stop(7);
    EXPECT_TRUE(first.stop_requested());
    EXPECT_FALSE(other.stop_requested());

    // The entry is gone: a second stop, or one for an id never used, changes nothing.
    stop(7);
    stop(99);
    EXPECT_FALSE(other.stop_requested());
}

TEST_F(TasksTest, RegisteringAnIdAgainStopsTheTaskItReplaces) {
    const StopFlag older = register_task(3);
    const StopFlag newer = register_task(3);
    EXPECT_TRUE(older.stop_requested());
    EXPECT_FALSE(newer.stop_requested());

    stop(3);
    EXPECT_TRUE(newer.stop_requested());
}

// A stop can reach the registry before the task it is meant for has registered.
TEST_F(TasksTest, AStopBeforeItsTaskRegisteredStopsThatTaskForAFewSecondsOnly) {
    stop(4);
    const StopFlag early = register_task(4);
    EXPECT_TRUE(early.stop_requested());
    // That stop is used up, and the stopped registration listed nothing.
    const StopFlag next = register_task(4);
    EXPECT_FALSE(next.stop_requested());
    stop(4);
    EXPECT_TRUE(next.stop_requested());

    stop(5);
    now += kEarlyStopMemory - std::chrono::milliseconds(1);
    EXPECT_TRUE(register_task(5).stop_requested());

    // Page reloads number their channels afresh: an old stop must not stop a new task.
    stop(6);
    now += kEarlyStopMemory;
    EXPECT_FALSE(register_task(6).stop_requested());
}

TEST_F(TasksTest, ReleaseTakesOutOnlyTheCallersOwnEntry) {
    const StopFlag older = register_task(5);
    const StopFlag newer = register_task(5);
    // The replaced task ending on its own must not take the newer entry with it.
    release(5, older);
    stop(5);
    EXPECT_TRUE(newer.stop_requested());

    const StopFlag alone = register_task(6);
    release(6, alone);
    EXPECT_TRUE(alone.stop_requested());
}

}  // namespace
}  // namespace scalvue::tasks
