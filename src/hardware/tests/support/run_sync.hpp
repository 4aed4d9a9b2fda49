/*
 * Bridges a test thread to an asio executor: run_sync spawns the task wrapped by fulfil, which
 * puts the result or the thrown exception into a shared promise, then blocks on the future for up
 * to kHangGuard. A result is returned, an exception is rethrown by future.get, and a task still
 * running after 20 seconds becomes a runtime_error.
 */
#pragma once

// Runs a coroutine from a test thread and waits for its result. The time-out only turns a hang
// into a failure.

#include "platform/runtime/testing/eventually.hpp"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <type_traits>

namespace scalvue::testing {

inline constexpr std::chrono::seconds kHangGuard{20};

template <class T>
asio::awaitable<void> fulfil(asio::awaitable<T> task, std::shared_ptr<std::promise<T>> promise) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            promise->set_value();
        } else {
            promise->set_value(co_await std::move(task));
        }
    } catch (...) {
        promise->set_exception(std::current_exception());
    }
}

template <class T>
T run_sync(asio::any_io_executor executor, asio::awaitable<T> task) {
    // The promise is shared so it outlives this frame when the wait times out and the detached
    // coroutine finishes later.
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    asio::co_spawn(executor, fulfil(std::move(task), std::move(promise)), asio::detached);
    if (future.wait_for(kHangGuard) != std::future_status::ready) {
        throw std::runtime_error("coroutine did not finish in time");
    }
    return future.get();
}

using platform::testing::eventually;

}  // namespace scalvue::testing
