/*
 * Bodies of the two port-poll commands, each handing its work to the task registry.
 * poll_available_ports resolves only after run_port_poll returns. stop_task resolves once the
 * registry's stop for that id has finished.
 */
#include "commands/port_poll_commands.hpp"

#include "tasks/port_poll.hpp"

#include <utility>

namespace scalvue::commands {

asio::awaitable<Outcome<void>> poll_available_ports(
    const platform::log::Span& span, std::shared_ptr<tasks::Tasks> tasks,
    std::shared_ptr<hardware::SharedHardwareState> hardware,
    platform::shell::MessageChannel on_refresh, platform::shell::MessageChannel on_error) {
    // The coroutine holds the shared_ptr parameters in its frame, so the registry and hardware
    // state stay alive while the poll is suspended.
    co_await tasks::run_port_poll(*tasks, *hardware, std::move(on_refresh), std::move(on_error),
                                  span);
    // Success of Outcome<void>; the error type is given explicitly.
    co_return platform::ok<std::string>();
}

asio::awaitable<Outcome<void>> stop_task(const platform::log::Span&,
                                         std::shared_ptr<tasks::Tasks> tasks, std::uint32_t id) {
    co_await tasks->stop(id);
    co_return platform::ok<std::string>();
}

}  // namespace scalvue::commands
