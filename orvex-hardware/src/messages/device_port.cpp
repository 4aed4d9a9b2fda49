/*
 * Builds DevicePort values for the three device families and renders them in debug form. Each
 * factory fixes the family and moves in the port name, rate and firmware version it took by value.
 */
#include "orvex_hardware/messages/device_port.hpp"

#include <array>
#include <utility>

#include "platform/core/quote.hpp"

namespace orvex_hardware {

DevicePort DevicePort::daskel_v3(std::string com_port, SerialBaudRate baud_rate,
                                 std::string fw_version) {
    return {DeviceFamily::DaskelV3, std::move(com_port), baud_rate, std::move(fw_version)};
}

DevicePort DevicePort::rilvane_v3(std::string com_port, SerialBaudRate baud_rate,
                                  std::string fw_version) {
    return {DeviceFamily::RilvaneV3, std::move(com_port), baud_rate, std::move(fw_version)};
}

DevicePort DevicePort::rilvane_v4(std::string com_port, SerialBaudRate baud_rate,
                                  std::string fw_version) {
    return {DeviceFamily::RilvaneV4, std::move(com_port), baud_rate, std::move(fw_version)};
}

std::string debug_form(DeviceFamily family) {
    // Indexed by the DeviceFamily value, so the order must follow the enumerators; at() throws for
    // any value beyond the three names.
    static constexpr std::array<const char*, 3> kNames{"DaskelV3", "RilvaneV3", "RilvaneV4"};
    return kNames.at(static_cast<std::size_t>(family));
}

std::string debug_form(const DevicePort& port) {
    // The family name opens the record, for example RilvaneV4 { com_port: ..., baud_rate: B9600,
    // fw_version: ... }.
    return debug_form(port.family) + " { com_port: " + platform::quote(port.com_port) +
           ", baud_rate: " + debug_form(port.baud_rate) +
           ", fw_version: " + platform::quote(port.fw_version) + " }";
}

}  // namespace orvex_hardware
