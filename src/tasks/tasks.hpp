#pragma once

// The registry of channel-bound tasks: each running port poll is listed under the id of its
// refresh channel with the stop flag it reads, so that the page can stop it by that id.

#include "platform/runtime/rw_lock.hpp"
#include "platform/runtime/stop_flag.hpp"

#include <asio/awaitable.hpp>

#include <cstdint>
#include <unordered_map>

namespace scalvue::tasks {

class Tasks {
  public:
    Tasks();

    // Lists a new task under `id` and returns its stop flag. A task already listed under the
    // same id is told to stop: once replaced, nothing could ever reach it again.
    asio::awaitable<platform::runtime::StopFlag> register_task(std::uint32_t id);

    // Removes the entry of `id` and sets its flag; an id without an entry changes nothing.
    asio::awaitable<void> stop(std::uint32_t id);

    // A task that ends on its own takes its entry out, unless it was already stopped or
    // replaced (its flag is set then, and the entry, if any, belongs to someone else).
    asio::awaitable<void> release(std::uint32_t id, platform::runtime::StopFlag flag);

  private:
    platform::runtime::RwLock<std::unordered_map<std::uint32_t, platform::runtime::StopFlag>>
        entries_;
};

}  // namespace scalvue::tasks
