#pragma once

// What the rest of the application asks of the hardware task, through its queue.

#include <orvex_hardware/messages/device_port.hpp>

#include <variant>

namespace scalvue::hardware {

namespace hardware_message {

struct Disconnect {
    friend bool operator==(const Disconnect&, const Disconnect&) = default;
};
struct Connect {
    orvex_hardware::DevicePort port;
    friend bool operator==(const Connect&, const Connect&) = default;
};
// Writes the connected device's family defaults; dropped when nothing is connected.
struct Autoconfigure {
    friend bool operator==(const Autoconfigure&, const Autoconfigure&) = default;
};

}  // namespace hardware_message

using HardwareMessage = std::variant<hardware_message::Disconnect, hardware_message::Connect,
                                     hardware_message::Autoconfigure>;

}  // namespace scalvue::hardware
