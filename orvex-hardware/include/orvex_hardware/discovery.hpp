#pragma once

// Finding the ports behind which one of the maker's devices answers.

#include <array>
#include <cstdint>
#include <vector>

#include "orvex_hardware/devices/serial_baud_rate.hpp"
#include "orvex_hardware/messages/device_port.hpp"
#include "platform/core/result.hpp"
#include "platform/serial/enumerator.hpp"
#include "platform/serial/opener.hpp"

namespace orvex_hardware {

struct UsbId {
    std::uint16_t vendor_id;
    std::uint16_t product_id;
};

// USB adapters worth probing; ports of other USB adapters are never opened.
inline constexpr std::array<UsbId, 3> SUPPORTED_USB_IDS{{
    {0x10C4, 0xEA60},
    {0x04D8, 0xC246},
    {0x04D8, 0x0000},
}};

// The common rates first.
inline constexpr std::array<SerialBaudRate, kSerialBaudRateCount> DISCOVERY_BAUD_ORDER{
    SerialBaudRate::B9600,  SerialBaudRate::B19200,  SerialBaudRate::B2400, SerialBaudRate::B38400,
    SerialBaudRate::B57600, SerialBaudRate::B115200, SerialBaudRate::B1200,
};

// USB ports only with a supported identity; every port of another kind.
bool should_probe(const platform::serial::PortInfo& port);

// Opens every candidate port at every rate, probes it with each family's firmware query in
// turn, and lists each port and rate at which a device answered, in the enumerator's port order
// and then rate order. Only an enumeration failure is an error; ports that do not open and
// probes that fail are passed over. Blocks for the whole scan.
platform::Result<std::vector<DevicePort>, platform::serial::EnumerationError> detect_devices(
    const platform::serial::Enumerator& enumerator, const platform::serial::Opener& opener);

}  // namespace orvex_hardware
