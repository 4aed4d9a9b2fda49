#pragma once

// The bodies of the commands that ask the hardware task for something. They only queue the
// request: success means it was queued (or, for a port name that the last scan did not list,
// that there was nothing to ask), and the outcome reaches the page later through the events of
// the hardware task. A send fails only when the hardware task is gone.

#include "commands/outcome.hpp"
#include "hardware/hardware_state.hpp"
#include "platform/log/log.hpp"

#include <asio/awaitable.hpp>

#include <memory>
#include <string>

namespace scalvue::commands {

using SharedHardware = std::shared_ptr<hardware::SharedHardwareState>;

// Connects to the cached port whose name is `port`, byte for byte.
asio::awaitable<Outcome<void>> connect_to_port(const platform::log::Span& span, std::string port,
                                               SharedHardware hardware);

asio::awaitable<Outcome<void>> disconnect_from_port(const platform::log::Span& span,
                                                    SharedHardware hardware);

// Queued whether or not a device is connected; the hardware task drops it when none is.
asio::awaitable<Outcome<void>> autoconfigure_device(const platform::log::Span& span,
                                                    SharedHardware hardware);

}  // namespace scalvue::commands
