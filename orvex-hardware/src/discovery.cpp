#include "orvex_hardware/discovery.hpp"

#include <algorithm>

#include "orvex_hardware/link.hpp"

namespace orvex_hardware {

namespace {

using DevicePortConstructor = DevicePort (*)(std::string, SerialBaudRate, std::string);

// One family's firmware query and what its answer says about the device. Both RF receiver
// versions share the banner; only the line end tells them apart, so the CR probe comes first.
struct DeviceProbe {
    std::uint8_t terminator;
    std::string_view banner;
    DevicePortConstructor make;
};

constexpr std::array<DeviceProbe, 3> DEVICE_PROBES{{
    {kLf, kMultiplexerBanner, &DevicePort::daskel_v3},
    {kCr, kRfReceiverBanner, &DevicePort::rilvane_v3},
    {kLf, kRfReceiverBanner, &DevicePort::rilvane_v4},
}};

std::optional<DevicePort> probe(platform::serial::Port& port, const std::string& name,
                                SerialBaudRate rate) {
    ReceiveBuffer buffer;
    for (const DeviceProbe& entry : DEVICE_PROBES) {
        if (auto version = query_firmware_version(port, buffer, entry.terminator, entry.banner)) {
            return entry.make(name, rate, std::move(*version));
        }
    }
    return std::nullopt;
}

}  // namespace

bool should_probe(const platform::serial::PortInfo& port) {
    if (port.kind != platform::serial::PortKind::Usb) {
        return true;
    }
    return std::any_of(SUPPORTED_USB_IDS.begin(), SUPPORTED_USB_IDS.end(), [&](UsbId id) {
        return id.vendor_id == port.vendor_id && id.product_id == port.product_id;
    });
}

platform::Result<std::vector<DevicePort>, platform::serial::EnumerationError> detect_devices(
    const platform::serial::Enumerator& enumerator, const platform::serial::Opener& opener) {
    auto ports = enumerator.list();
    if (!ports) {
        return platform::err(std::move(ports).error());
    }
    std::vector<DevicePort> found;
    for (const platform::serial::PortInfo& info : *ports) {
        if (!should_probe(info)) {
            continue;
        }
        // Every rate is tried even after a success: a device may answer at more than one.
        for (const SerialBaudRate rate : DISCOVERY_BAUD_ORDER) {
            auto port = opener.open(info.name, baud_value(rate));
            if (!port) {
                continue;
            }
            if (auto device = probe(**port, info.name, rate)) {
                found.push_back(std::move(*device));
            }
        }
    }
    return found;
}

}  // namespace orvex_hardware
