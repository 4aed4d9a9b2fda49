#pragma once

// Opening a device of any family on the in-memory port, for the device tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "orvex_hardware/devices/serial_baud_rate.hpp"
#include "orvex_hardware/errors.hpp"
#include "platform/core/result.hpp"
#include "support/fake_serial.hpp"

namespace orvex_hardware::devices::test {

template <class Device>
platform::Result<Device, ConnectionError> open_fake(
    std::shared_ptr<orvex_hardware::testing::FakeDevice> device, const char* port_name,
    SerialBaudRate baud) {
    orvex_hardware::testing::FakeOpener opener;
    opener.add_device(port_name, std::move(device));
    return Device::open(opener, port_name, baud);
}

// The opened device; a failed open fails the test and stops it.
template <class Device>
Device opened_fake(std::shared_ptr<orvex_hardware::testing::FakeDevice> device,
                   const char* port_name, SerialBaudRate baud) {
    auto result = open_fake<Device>(std::move(device), port_name, baud);
    if (!result) {
        ADD_FAILURE() << debug_form(result.error());
        std::abort();
    }
    return std::move(*result);
}

inline SerialError parse_error(const char* text) {
    return SerialParseError{text};
}

}  // namespace orvex_hardware::devices::test
