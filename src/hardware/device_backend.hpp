#pragma once

// The hardware task's view of the device library: a backend that scans for devices and opens
// one, and the open device it hands back. The real backend speaks the device families' protocols
// over serial ports; tests put fakes here.

#include "hardware/connecting_ports.hpp"
#include "platform/core/result.hpp"

#include <orvex_hardware/devices/daskel_v3_types.hpp>
#include <orvex_hardware/devices/rilvane_v3_types.hpp>
#include <orvex_hardware/devices/rilvane_v4_types.hpp>
#include <orvex_hardware/errors.hpp>
#include <orvex_hardware/messages/device_port.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace scalvue::hardware {

namespace daskel_v3 = orvex_hardware::devices::daskel_v3;
namespace rilvane_v3 = orvex_hardware::devices::rilvane_v3;
namespace rilvane_v4 = orvex_hardware::devices::rilvane_v4;

// What one poll yielded, by family; a family's `Nothing` never appears here.
using DeviceMessage = std::variant<rilvane_v3::RilvaneV3Message, rilvane_v4::RilvaneV4Message,
                                   daskel_v3::DaskelV3Message>;

// A settings record of one family.
using DeviceSettings = std::variant<rilvane_v3::RilvaneV3Settings, rilvane_v4::RilvaneV4Settings,
                                    daskel_v3::DaskelV3Settings>;

// The status a device reported while it was being opened.
namespace reported_status {
// The V3 receiver reports no status.
struct RilvaneV3 {
    friend bool operator==(const RilvaneV3&, const RilvaneV3&) = default;
};
struct RilvaneV4 {
    // Absent when the receiver did not answer the status query.
    std::optional<rilvane_v4::AxisStatusMasks> masks;
    friend bool operator==(const RilvaneV4&, const RilvaneV4&) = default;
};
struct DaskelV3 {
    std::uint8_t status = 0;
    friend bool operator==(const DaskelV3&, const DaskelV3&) = default;
};
}  // namespace reported_status

using ReportedStatus =
    std::variant<reported_status::RilvaneV3, reported_status::RilvaneV4, reported_status::DaskelV3>;

// One open device. It owns its port: destroying it closes the port, without a word to the
// device.
class Device {
  public:
    virtual ~Device() = default;

    virtual orvex_hardware::DeviceFamily family() const = 0;
    virtual ReportedStatus reported_status() const = 0;

    // Reads once and examines at most one line; blocks for at most the link's read time-out.
    virtual platform::Result<std::optional<DeviceMessage>, orvex_hardware::SerialError> poll() = 0;

    // Queues the set commands of `settings`, a record of this device's family; later polls send
    // them. A record of another family is ignored.
    virtual void write_settings(const DeviceSettings& settings) = 0;
};

class DeviceBackend {
  public:
    virtual ~DeviceBackend() = default;

    // Blocks for the whole scan. Ports in `connecting` are passed over unopened, as ports in use
    // are. The error is the display text of the enumeration failure.
    virtual platform::Result<std::vector<orvex_hardware::DevicePort>, std::string> detect_devices(
        const ConnectingPorts& connecting) const = 0;

    // Opens the device of `port`'s family on its port and rate; blocks for the opening exchange.
    virtual platform::Result<std::unique_ptr<Device>, orvex_hardware::ConnectionError> open(
        const orvex_hardware::DevicePort& port) const = 0;
};

}  // namespace scalvue::hardware
