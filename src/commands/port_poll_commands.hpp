#pragma once

// The bodies of the two commands of the port polls. A poll answers its call only once it has
// been stopped; stop_task stops the poll registered under the id of its refresh channel.

#include "commands/outcome.hpp"
#include "hardware/hardware_state.hpp"
#include "platform/log/log.hpp"
#include "platform/shell/channel.hpp"
#include "tasks/tasks.hpp"

#include <asio/awaitable.hpp>

#include <cstdint>
#include <memory>

namespace scalvue::commands {

asio::awaitable<Outcome<void>> poll_available_ports(
    const platform::log::Span& span, std::shared_ptr<tasks::Tasks> tasks,
    std::shared_ptr<hardware::SharedHardwareState> hardware,
    platform::shell::MessageChannel on_refresh, platform::shell::MessageChannel on_error);

// An id without a running poll changes nothing.
asio::awaitable<Outcome<void>> stop_task(const platform::log::Span& span,
                                         std::shared_ptr<tasks::Tasks> tasks, std::uint32_t id);

}  // namespace scalvue::commands
