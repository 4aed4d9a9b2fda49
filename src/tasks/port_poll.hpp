#pragma once

// The body of a port poll: keeps the page's list of device ports current until the page stops
// it through the task registry, under the id of its refresh channel.

#include "hardware/hardware_state.hpp"
#include "platform/log/log.hpp"
#include "platform/shell/channel.hpp"
#include "tasks/tasks.hpp"

#include <asio/awaitable.hpp>

#include <chrono>

namespace scalvue::tasks {

inline constexpr std::chrono::steady_clock::duration kPortPollPeriod = std::chrono::seconds(1);

// Registers under `on_refresh`'s id and sends the cached list at once; then, over and over,
// scans, sends the list on `on_refresh` (or the error text on `on_error`), sleeps `period` and
// reads the stop flag, ending when it is set. A send that fails means the page is gone, so the
// poll ends then too, taking its entry out of the registry. A poll whose stop came before it
// registered ends at once, without a message. Logs in `span`.
asio::awaitable<void> run_port_poll(Tasks& tasks, hardware::SharedHardwareState& hardware,
                                    platform::shell::MessageChannel on_refresh,
                                    platform::shell::MessageChannel on_error,
                                    platform::log::Span span,
                                    std::chrono::steady_clock::duration period = kPortPollPeriod);

}  // namespace scalvue::tasks
