#pragma once

// What every open device keeps of its connection: the port and its receive buffer, the queue of
// commands that its idle polls send, and the port name, rate and firmware version it was opened
// with.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "orvex_hardware/devices/serial_baud_rate.hpp"
#include "orvex_hardware/link.hpp"
#include "platform/serial/port.hpp"

namespace orvex_hardware::devices {

// An open port that answered the firmware query (the device library's own).
struct IdentifiedLink;

class DeviceConnection {
  public:
    const std::string& port_name() const { return port_name_; }
    SerialBaudRate baud_rate() const { return baud_; }
    const std::string& firmware_version() const { return firmware_version_; }
    const CommandQueue& command_queue() const { return command_queue_; }

  protected:
    // Takes over the link, and queues a position request ("r n" and LF) for each axis in turn.
    DeviceConnection(IdentifiedLink link, std::string_view port_name, SerialBaudRate baud,
                     std::size_t axis_count);

    std::unique_ptr<platform::serial::Port> port_;
    ReceiveBuffer receive_buffer_;
    CommandQueue command_queue_;

  private:
    std::string port_name_;
    SerialBaudRate baud_{};
    std::string firmware_version_;
};

}  // namespace orvex_hardware::devices
