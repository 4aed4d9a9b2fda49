#pragma once

// Runs a coroutine from a test thread and waits for its result. The guard only turns a hang into
// a failure: the coroutine holds its own share of the promise, so a test that gave up on it
// leaves nothing dangling behind.

#include "platform/testing/eventually.hpp"

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>

#include <exception>
#include <future>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace platform::testing {

namespace detail {

// Results need not be default-constructible, unlike with asio::use_future.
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

}  // namespace detail

// Throws when the task has not finished within the guard.
template <class T>
T run_sync(asio::any_io_executor executor, asio::awaitable<T> task) {
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    asio::co_spawn(executor, detail::fulfil(std::move(task), std::move(promise)), asio::detached);
    if (future.wait_for(kEventuallyGuard) != std::future_status::ready) {
        throw std::runtime_error("coroutine did not finish in time");
    }
    return future.get();
}

}  // namespace platform::testing
