#pragma once

#include <asio/awaitable.hpp>

#include <chrono>

namespace platform::runtime {

// Suspends the calling coroutine on a timer of its own executor; never blocks a thread.
asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration);

}  // namespace platform::runtime
