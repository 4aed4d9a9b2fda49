/*
 * Adapts the three serial device families to the backend's Device interface and opens them over a
 * serial Opener. The Family traits give each device type its settings record, its empty-poll
 * message and the status it reported while opening. SerialDevice wraps one opened device behind
 * those traits, and open picks the family from the port. Scans go through UnclaimedOpener, which
 * routes each open through ConnectingPorts, so a port the hardware task is opening counts as in
 * use.
 */
#include "hardware/serial_device_backend.hpp"

#include "platform/serial/libserialport_enumerator.hpp"
#include "platform/serial/termios_port.hpp"

#include <orvex_hardware/devices/daskel_v3.hpp>
#include <orvex_hardware/devices/rilvane_v3.hpp>
#include <orvex_hardware/devices/rilvane_v4.hpp>
#include <orvex_hardware/discovery.hpp>

#include <utility>

namespace scalvue::hardware {

namespace {

using orvex_hardware::DeviceFamily;

// What sets the families apart for the task: the device type, its message and settings
// records, and what it reported while opening.
template <class FamilyDevice>
struct Family;

// A V3 reports nothing while opening, so an empty record stands for its status.
template <>
struct Family<rilvane_v3::RilvaneV3Device> {
    using Settings = rilvane_v3::RilvaneV3Settings;
    using Nothing = rilvane_v3::message::Nothing;
    static constexpr DeviceFamily kFamily = DeviceFamily::RilvaneV3;
    static ReportedStatus status(const rilvane_v3::RilvaneV3Device&) {
        return reported_status::RilvaneV3{};
    }
};

template <>
struct Family<rilvane_v4::RilvaneV4Device> {
    using Settings = rilvane_v4::RilvaneV4Settings;
    using Nothing = rilvane_v4::message::Nothing;
    static constexpr DeviceFamily kFamily = DeviceFamily::RilvaneV4;
    // Passes on what the V4 reported during its open; connect_device applies the masks when there
    // are any.
    static ReportedStatus status(const rilvane_v4::RilvaneV4Device& device) {
        return reported_status::RilvaneV4{device.reported_status()};
    }
};

template <>
struct Family<daskel_v3::DaskelV3Device> {
    using Settings = daskel_v3::DaskelV3Settings;
    using Nothing = daskel_v3::message::Nothing;
    static constexpr DeviceFamily kFamily = DeviceFamily::DaskelV3;
    // Passes on the Daskel's reported status, which connect_device applies to the axis statuses.
    static ReportedStatus status(const daskel_v3::DaskelV3Device& device) {
        return reported_status::DaskelV3{device.reported_status()};
    }
};

template <class FamilyDevice>
class SerialDevice final : public Device {
  public:
    explicit SerialDevice(FamilyDevice device) : device_(std::move(device)) {}

    DeviceFamily family() const override { return Family<FamilyDevice>::kFamily; }
    ReportedStatus reported_status() const override {
        return Family<FamilyDevice>::status(device_);
    }

    // Errors pass through unchanged. A poll that read nothing gives an empty optional, and any
    // other message is moved into the DeviceMessage variant.
    platform::Result<std::optional<DeviceMessage>, orvex_hardware::SerialError> poll() override {
        auto polled = device_.poll();
        if (!polled) {
            return platform::err(std::move(polled).error());
        }
        if (std::holds_alternative<typename Family<FamilyDevice>::Nothing>(*polled)) {
            return std::optional<DeviceMessage>();
        }
        return std::optional<DeviceMessage>(std::move(*polled));
    }

    // A settings record of another family is ignored without error, so a mismatched record writes
    // nothing.
    void write_settings(const DeviceSettings& settings) override {
        if (const auto* own = std::get_if<typename Family<FamilyDevice>::Settings>(&settings)) {
            device_.write_settings(*own);
        }
    }

  private:
    FamilyDevice device_;
};

// The scan's opener: a port that the hardware task is connecting to is in use for the scan.
class UnclaimedOpener final : public platform::serial::Opener {
  public:
    // Holds references only, so both objects must outlive it; detect_devices keeps it for the
    // length of one scan.
    UnclaimedOpener(const platform::serial::Opener& opener, const ConnectingPorts& connecting)
        : opener_(opener), connecting_(connecting) {}

    platform::Result<std::unique_ptr<platform::serial::Port>, platform::serial::OpenError> open(
        const std::string& name, std::uint32_t baud) const override {
        // ConnectingPorts decides for each port: a claimed name is not opened, and any other name
        // goes to the wrapped opener.
        return connecting_.open_unclaimed(opener_, name, baud);
    }

  private:
    const platform::serial::Opener& opener_;
    const ConnectingPorts& connecting_;
};

template <class FamilyDevice>
platform::Result<std::unique_ptr<Device>, orvex_hardware::ConnectionError> open_family(
    const platform::serial::Opener& opener, const orvex_hardware::DevicePort& port) {
    // The family's own open uses the port name and baud rate recorded by the scan, and its error
    // is passed on as it stands.
    auto opened = FamilyDevice::open(opener, port.com_port, port.baud_rate);
    if (!opened) {
        return platform::err(std::move(opened).error());
    }
    return std::unique_ptr<Device>(
        std::make_unique<SerialDevice<FamilyDevice>>(std::move(*opened)));
}

}  // namespace

SerialDeviceBackend::SerialDeviceBackend(
    std::shared_ptr<const platform::serial::Enumerator> enumerator,
    std::shared_ptr<const platform::serial::Opener> opener)
    : enumerator_(std::move(enumerator)), opener_(std::move(opener)) {}

platform::Result<std::vector<orvex_hardware::DevicePort>, std::string>
SerialDeviceBackend::detect_devices(const ConnectingPorts& connecting) const {
    // Every open the scan makes goes through the claim check, and a failed scan comes back as
    // display text.
    auto detected =
        orvex_hardware::detect_devices(*enumerator_, UnclaimedOpener(*opener_, connecting));
    if (!detected) {
        return platform::err(platform::serial::display_text(detected.error()));
    }
    return std::move(*detected);
}

platform::Result<std::unique_ptr<Device>, orvex_hardware::ConnectionError>
SerialDeviceBackend::open(const orvex_hardware::DevicePort& port) const {
    // RilvaneV4, and any value not named, falls through to the V4 open after the switch.
    switch (port.family) {
        case DeviceFamily::DaskelV3:
            return open_family<daskel_v3::DaskelV3Device>(*opener_, port);
        case DeviceFamily::RilvaneV3:
            return open_family<rilvane_v3::RilvaneV3Device>(*opener_, port);
        case DeviceFamily::RilvaneV4:
            break;
    }
    return open_family<rilvane_v4::RilvaneV4Device>(*opener_, port);
}

// Each call builds a new backend with an enumerator and opener of its own.
std::shared_ptr<const DeviceBackend> system_device_backend() {
    return std::make_shared<SerialDeviceBackend>(
        std::make_shared<platform::serial::LibSerialPortEnumerator>(),
        std::make_shared<platform::serial::TermiosOpener>());
}

}  // namespace scalvue::hardware
