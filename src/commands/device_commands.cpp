/*
 * Command bodies that hand connect, disconnect and autoconfigure requests to the hardware task and
 * turn the send result into the command's outcome. Success means only that the request was sent.
 */
#include "commands/device_commands.hpp"

#include <utility>

namespace scalvue::commands {

namespace {

// On failure the message names the request and carries the send error's text, e.g. "Failed to send
// connect command: <error text>".
Outcome<void> queued(const hardware::SendResult& sent, std::string_view request) {
    if (sent)
        return platform::ok<std::string>();
    return platform::err("Failed to send " + std::string(request) +
                         " command: " + sent.error().text());
}

}  // namespace

asio::awaitable<Outcome<void>> connect_to_port(const platform::log::Span& span, std::string port,
                                               SharedHardware hardware) {
    // The port name is moved into the request, and the command's span is passed by address. The
    // span outlives the `co_await` because it belongs to the caller's frame.
    co_return queued(co_await hardware::connect(*hardware, std::move(port), &span), "connect");
}

asio::awaitable<Outcome<void>> disconnect_from_port(const platform::log::Span& span,
                                                    SharedHardware hardware) {
    co_return queued(co_await hardware::disconnect(*hardware, &span), "disconnect");
}

asio::awaitable<Outcome<void>> autoconfigure_device(const platform::log::Span&,
                                                    SharedHardware hardware) {
    // The span goes unused because `autoconfigure` takes none.
    co_return queued(co_await hardware::autoconfigure(*hardware), "autoconfigure");
}

}  // namespace scalvue::commands
