/*
 * Tests the task and executor runtime: spawn's handle reporting a task's end, exceptions printed
 * to stderr and kept inside the task, a handle that still finishes when its executor is destroyed
 * unrun, DedicatedThread keeping a task on one thread, run_blocking moving work to a blocking pool
 * and back with values, void, move-only results and exceptions, and StopFlag copies sharing one
 * flag.
 */
#include "platform/runtime/blocking_pool.hpp"
#include "platform/runtime/dedicated_thread.hpp"
#include "platform/runtime/pool_shutdown.hpp"
#include "platform/runtime/sleep.hpp"
#include "platform/runtime/spawn.hpp"
#include "platform/runtime/stop_flag.hpp"
#include "platform/runtime/worker_pool.hpp"

#include <asio/io_context.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::runtime::spawn;

TEST(WorkerPool, HasAtLeastFourThreadsByDefault) {
    EXPECT_GE(platform::runtime::default_worker_count(), 4u);
}

TEST(Spawn, RunsTheTaskAndReportsItsEnd) {
    platform::runtime::WorkerPool pool(2);
    std::atomic<bool> ran{false};
    auto handle = spawn(pool.executor(), [&]() -> asio::awaitable<void> {
        co_await platform::runtime::sleep_for(1ms);
        ran = true;
    });
    // wait blocks the test thread, which is not a pool thread, while the task sleeps and ends on
    // the pool.
    handle.wait();
    EXPECT_TRUE(handle.is_finished());
    EXPECT_TRUE(ran);
}

TEST(Spawn, ReturnsBeforeTheTaskStarts) {
    asio::io_context context;
    bool started = false;
    // The context has not been run, so spawn has only queued the task; the task starts only inside
    // context.run below.
    auto handle = spawn(context.get_executor(), [&]() -> asio::awaitable<void> {
        started = true;
        co_return;
    });
    EXPECT_FALSE(started);
    EXPECT_FALSE(handle.is_finished());
    context.run();
    EXPECT_TRUE(started);
    EXPECT_TRUE(handle.is_finished());
}

TEST(Spawn, AnEscapingExceptionIsReportedAndContained) {
    platform::runtime::WorkerPool pool(2);
    // Captured because report_task_exception prints the exception's message to stderr.
    testing::internal::CaptureStderr();
    auto failing = spawn(pool.executor(), []() -> asio::awaitable<void> {
        throw std::runtime_error("port vanished");
        // The co_return makes the lambda a coroutine, so the throw happens inside the task rather
        // than at the spawn call.
        co_return;
    });
    failing.wait();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("port vanished"), std::string::npos) << printed;
    // The pool still runs tasks afterwards.
    auto next = spawn(pool.executor(), []() -> asio::awaitable<void> { co_return; });
    next.wait();
    EXPECT_TRUE(next.is_finished());
}

TEST(Spawn, ATaskThatNeverRunsStillEnds) {
    std::optional<platform::runtime::TaskHandle> handle;
    {
        asio::io_context context;
        // The io_context is destroyed without running, so the completion handler is destroyed
        // unrun and TaskFinisher still marks the task finished.
        handle = spawn(context.get_executor(), []() -> asio::awaitable<void> { co_return; });
    }
    EXPECT_TRUE(handle->is_finished()) << "a waiter must not hang on a task whose executor died";
    // wait returns at once because the flag is already set.
    handle->wait();
}

TEST(DedicatedThread, RunsTasksOnOneThreadOfItsOwn) {
    platform::runtime::DedicatedThread dedicated;
    std::thread::id first;
    std::thread::id second;
    spawn(dedicated.executor(), [&]() -> asio::awaitable<void> {
        first = std::this_thread::get_id();
        // sleep_for waits on a timer of the coroutine's own executor, so the task resumes on the
        // same dedicated thread.
        co_await platform::runtime::sleep_for(1ms);
        second = std::this_thread::get_id();
    }).wait();
    EXPECT_EQ(first, second);
    EXPECT_NE(first, std::this_thread::get_id());
}

TEST(RunBlocking, RunsOnThePoolAndResumesOnTheCallersExecutor) {
    platform::runtime::BlockingPool blocking(1);
    platform::runtime::DedicatedThread caller;
    std::thread::id caller_before;
    std::thread::id worker;
    std::thread::id caller_after;
    int result = 0;
    spawn(caller.executor(), [&]() -> asio::awaitable<void> {
        caller_before = std::this_thread::get_id();
        // run_blocking runs the callable on the blocking pool's thread and resumes the coroutine
        // on the caller's dedicated thread with its return value.
        result = co_await platform::runtime::run_blocking(blocking, [&] {
            worker = std::this_thread::get_id();
            return 42;
        });
        caller_after = std::this_thread::get_id();
    }).wait();
    EXPECT_EQ(result, 42);
    EXPECT_NE(worker, caller_before);
    EXPECT_EQ(caller_after, caller_before);
    // The pool's thread may still be inside its post to the caller: join both first.
    caller.stop();
    blocking.stop();
}

TEST(RunBlocking, HandsBackVoidAndMoveOnlyResultsAndExceptions) {
    platform::runtime::BlockingPool blocking;
    platform::runtime::WorkerPool pool(2);
    platform::runtime::PoolShutdown shutdown(pool, blocking);
    bool ran = false;
    std::unique_ptr<std::string> text;
    std::string failure;
    spawn(pool.executor(), [&]() -> asio::awaitable<void> {
        co_await platform::runtime::run_blocking(blocking, [&] { ran = true; });
        text = co_await platform::runtime::run_blocking(
            blocking, [] { return std::make_unique<std::string>("scan done"); });
        try {
            // The exception thrown in the blocking callable is rethrown at this co_await inside
            // the coroutine.
            co_await platform::runtime::run_blocking(
                blocking, []() -> int { throw std::runtime_error("scan failed"); });
        } catch (const std::runtime_error& e) {
            failure = e.what();
        }
    }).wait();
    EXPECT_TRUE(ran);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "scan done");
    EXPECT_EQ(failure, "scan failed");
}

TEST(StopFlag, CopiesShareOneFlag) {
    platform::runtime::StopFlag flag;
    // The copy shares the flag by shared_ptr, so a stop requested through one copy is seen by the
    // other.
    auto copy = flag;
    EXPECT_FALSE(copy.stop_requested());
    flag.request_stop();
    EXPECT_TRUE(copy.stop_requested());
}

}  // namespace
