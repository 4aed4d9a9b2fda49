/*
 * Builds a hardware state wired to a fresh message channel whose receiving end goes to the test
 * rather than to a task, so the test can read each HardwareMessage sent through the state's
 * sender. The state has no task thread, no available ports and an empty set of connecting ports.
 */
#pragma once

// A hardware state whose queue the test reads itself, with no hardware task behind it.

#include "hardware/hardware_state.hpp"

#include <asio/any_io_executor.hpp>

#include <memory>

namespace scalvue::hardware::testing {

struct DetachedHardware {
    std::shared_ptr<SharedHardwareState> state;
    platform::runtime::Receiver<HardwareMessage> receiver;
};

inline DetachedHardware detached_hardware(std::shared_ptr<const DeviceBackend> backend,
                                          platform::runtime::BlockingPool& blocking,
                                          asio::any_io_executor executor) {
    auto [sender, receiver] =
        platform::runtime::make_channel<HardwareMessage>(kHardwareQueueCapacity);
    // Spawns a coroutine that ends at once, so the state holds a valid task handle with nothing
    // running behind it.
    auto idle = platform::runtime::spawn(std::move(executor),
                                         []() -> asio::awaitable<void> { co_return; }());
    auto state = std::make_shared<SharedHardwareState>(HardwareState{
        .available_ports = {},
        .task_thread = nullptr,
        .message_sender = std::move(sender),
        .task_handle = std::move(idle),
        .backend = std::move(backend),
        .connecting_ports = std::make_shared<ConnectingPorts>(),
        .blocking_pool = &blocking,
    });
    return {std::move(state), std::move(receiver)};
}

}  // namespace scalvue::hardware::testing
