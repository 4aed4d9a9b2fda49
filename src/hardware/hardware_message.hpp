#pragma once

// What the rest of the application asks of the hardware task, through its queue.

#include <orvex_hardware/messages/device_port.hpp>

#include <memory>
#include <utility>
#include <variant>

namespace scalvue::hardware {

namespace hardware_message {

struct Disconnect {
    friend bool operator==(const Disconnect&, const Disconnect&) = default;
};
struct Connect {
    explicit Connect(orvex_hardware::DevicePort port_to_open) : port(std::move(port_to_open)) {}

    orvex_hardware::DevicePort port;
    // Keeps port scans off the port from the moment the request is queued until the task has
    // handled it (see ConnectingPorts); not part of what was asked.
    std::shared_ptr<const void> hold_port;
    friend bool operator==(const Connect& a, const Connect& b) { return a.port == b.port; }
};
// Writes the connected device's family defaults; dropped when nothing is connected.
struct Autoconfigure {
    friend bool operator==(const Autoconfigure&, const Autoconfigure&) = default;
};

}  // namespace hardware_message

using HardwareMessage = std::variant<hardware_message::Disconnect, hardware_message::Connect,
                                     hardware_message::Autoconfigure>;

}  // namespace scalvue::hardware
