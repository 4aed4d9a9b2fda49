#pragma once

// The backend that speaks the device families' protocols over serial ports.

#include "hardware/device_backend.hpp"

#include "platform/serial/enumerator.hpp"
#include "platform/serial/opener.hpp"

#include <memory>

namespace scalvue::hardware {

class SerialDeviceBackend final : public DeviceBackend {
  public:
    SerialDeviceBackend(std::shared_ptr<const platform::serial::Enumerator> enumerator,
                        std::shared_ptr<const platform::serial::Opener> opener);

    platform::Result<std::vector<orvex_hardware::DevicePort>, std::string> detect_devices(
        const ConnectingPorts& connecting) const override;
    platform::Result<std::unique_ptr<Device>, orvex_hardware::ConnectionError> open(
        const orvex_hardware::DevicePort& port) const override;

  private:
    std::shared_ptr<const platform::serial::Enumerator> enumerator_;
    std::shared_ptr<const platform::serial::Opener> opener_;
};

// The serial ports of this computer: libserialport lists them, termios opens them exclusively.
std::shared_ptr<const DeviceBackend> system_device_backend();

}  // namespace scalvue::hardware
