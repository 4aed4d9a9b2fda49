#pragma once

// The command fixture with a hardware state whose queue the test reads in place of a hardware
// task, and a fake backend whose scans find what the test says.

#include "command_fixture.hpp"

#include "hardware/tests/support/detached_hardware.hpp"
#include "hardware/tests/support/fake_device_backend.hpp"
#include "tasks/tasks.hpp"

#include <optional>
#include <vector>

namespace scalvue::commands::tests {

class HardwareFixture : public CommandFixture {
  protected:
    std::shared_ptr<tasks::Tasks> manage_tasks() {
        auto registry = std::make_shared<tasks::Tasks>();
        app.manage(registry);
        return registry;
    }

    std::shared_ptr<hardware::SharedHardwareState> manage_hardware(
        std::vector<orvex_hardware::DevicePort> cached = {}) {
        auto detached = hardware::testing::detached_hardware(backend, blocking, workers.executor());
        detached.state->try_write().value()->available_ports = std::move(cached);
        queue.emplace(std::move(detached.receiver));
        app.manage(detached.state);
        return detached.state;
    }

    // What the hardware task would have been handed so far.
    std::vector<hardware::HardwareMessage> queued() {
        std::vector<hardware::HardwareMessage> messages;
        while (true) {
            auto next = queue->try_receive();
            auto* message = std::get_if<hardware::HardwareMessage>(&next);
            if (message == nullptr)
                return messages;
            messages.push_back(std::move(*message));
        }
    }

    std::shared_ptr<hardware::testing::FakeDeviceBackend> backend =
        std::make_shared<hardware::testing::FakeDeviceBackend>();
    std::optional<platform::runtime::Receiver<hardware::HardwareMessage>> queue;
};

}  // namespace scalvue::commands::tests
