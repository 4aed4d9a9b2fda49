/*
 * Builds a device connection from a link that has already answered the firmware query, taking over
 * its port, buffer and version, and queues one read command per axis.
 */
#include "orvex_hardware/devices/device_connection.hpp"

#include <fmt/format.h>

#include "device_open.hpp"

namespace orvex_hardware::devices {

DeviceConnection::DeviceConnection(IdentifiedLink link, std::string_view port_name,
                                   SerialBaudRate baud, std::size_t axis_count)
    : port_(std::move(link.port)),
      receive_buffer_(std::move(link.buffer)),
      port_name_(port_name),
      baud_(baud),
      firmware_version_(std::move(link.firmware_version)) {
    // Axes count from 1, so an axis_count of 3 queues "r 1\n", "r 2\n" and "r 3\n", and 0 queues
    // nothing.
    for (std::size_t n = 1; n <= axis_count; ++n) {
        command_queue_.push_back(fmt::format("r {}\n", n));
    }
}

}  // namespace orvex_hardware::devices
