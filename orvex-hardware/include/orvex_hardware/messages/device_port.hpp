#pragma once

#include <cstdint>
#include <string>

#include "orvex_hardware/devices/serial_baud_rate.hpp"

namespace orvex_hardware {

// Which family and protocol version answered; declaration order is the tag.
enum class DeviceFamily : std::uint8_t { DaskelV3, RilvaneV3, RilvaneV4 };

// A detected device: the port it answers on, at which rate, with which firmware version.
struct DevicePort {
    DeviceFamily family;
    // The port name exactly as enumerated.
    std::string com_port;
    SerialBaudRate baud_rate;
    // The rest of the firmware banner line.
    std::string fw_version;

    static DevicePort daskel_v3(std::string com_port, SerialBaudRate baud_rate,
                                std::string fw_version);
    static DevicePort rilvane_v3(std::string com_port, SerialBaudRate baud_rate,
                                 std::string fw_version);
    static DevicePort rilvane_v4(std::string com_port, SerialBaudRate baud_rate,
                                 std::string fw_version);

    friend bool operator==(const DevicePort&, const DevicePort&) = default;
};

// "DaskelV3", "RilvaneV3" or "RilvaneV4".
std::string debug_form(DeviceFamily family);
// RilvaneV4 { com_port: "COM3", baud_rate: B9600, fw_version: "2.10" }
std::string debug_form(const DevicePort& port);

}  // namespace orvex_hardware
