/*
 * Opens a serial port and asks it for its firmware version. A failure at either step becomes the
 * ConnectionError that names the port and baud rate.
 */
#include "device_open.hpp"

namespace orvex_hardware::devices {

platform::Result<IdentifiedLink, ConnectionError> open_and_identify(
    const platform::serial::Opener& opener, std::string_view port_name, SerialBaudRate baud,
    std::uint8_t terminator, std::string_view banner) {
    auto port = opener.open(std::string(port_name), baud_value(baud));
    if (!port) {
        return platform::err(ConnectionError(
            SerialPortConnectionFailed{std::string(port_name), baud, std::move(port).error()}));
    }
    // The port moves into the link before the query runs, so the buffer that the query fills is
    // the same one that DeviceConnection later takes over.
    IdentifiedLink link{std::move(*port), ReceiveBuffer{}, std::string{}};
    auto version = query_firmware_version(*link.port, link.buffer, terminator, banner);
    if (!version) {
        return platform::err(firmware_query_failure(port_name, baud, std::move(version).error()));
    }
    link.firmware_version = std::move(*version);
    return link;
}

}  // namespace orvex_hardware::devices
