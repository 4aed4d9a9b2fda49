#pragma once

// The registry of channel-bound tasks: each running port poll is listed under the id of its
// refresh channel with the stop flag it reads, so that the page can stop it by that id.

#include "platform/runtime/rw_lock.hpp"
#include "platform/runtime/stop_flag.hpp"

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace scalvue::tasks {

// How long a stop that came before its task is remembered. The page numbers its channels afresh
// after a reload, so an id may soon mean another task: a stop must not wait for it for long.
inline constexpr std::chrono::seconds kEarlyStopMemory{5};

class Tasks {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit Tasks(Clock now = &std::chrono::steady_clock::now);

    // Lists a new task under `id` and returns its stop flag. A task already listed under the
    // same id is told to stop: once replaced, nothing could ever reach it again. When a stop for
    // `id` came within kEarlyStopMemory before, while nothing was listed under it, the flag is
    // returned already set, and nothing is listed.
    asio::awaitable<platform::runtime::StopFlag> register_task(std::uint32_t id);

    // Removes the entry of `id` and sets its flag. Without an entry the stop is remembered for
    // kEarlyStopMemory, for a task that has not registered yet.
    asio::awaitable<void> stop(std::uint32_t id);

    // A task that ends on its own takes its entry out, unless it was already stopped or
    // replaced (its flag is set then, and the entry, if any, belongs to someone else).
    asio::awaitable<void> release(std::uint32_t id, platform::runtime::StopFlag flag);

  private:
    struct Entries {
        std::unordered_map<std::uint32_t, platform::runtime::StopFlag> running;
        // Stops that found no entry, with the time until which they hold.
        std::unordered_map<std::uint32_t, std::chrono::steady_clock::time_point> early_stops;
    };

    Clock now_;
    platform::runtime::RwLock<Entries> entries_;
};

}  // namespace scalvue::tasks
