#pragma once

// Arbitrary bytes from a device through a family's open and poll, over the in-memory port. The
// input decides whether the device answers the opening at all, what it sends before and after,
// where reads break and fail, and when settings are queued. Every poll must return (a message,
// nothing or an error) and a position must name an axis the family has.

#include "devices/device_scripts.hpp"
#include "orvex_hardware/devices/serial_baud_rate.hpp"
#include "orvex_hardware/devices/shared_messages.hpp"
#include "support/fake_serial.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace scalvue::fuzz {

using orvex_hardware::testing::FakeDevice;
using platform::serial::IoError;
using platform::serial::IoErrorKind;

// The device's next move; the ones up to Queue also happen before the open.
inline void device_step(FuzzedDataProvider& input, FakeDevice& device) {
    switch (input.ConsumeIntegralInRange(0, 5)) {
        case 0:
            device.pause();
            break;
        case 1:
            device.fail_next_read(IoError{IoErrorKind::TimedOut, "quiet"});
            break;
        case 2:
            device.fail_next_read(IoError{IoErrorKind::Other, "unplugged"});
            break;
        case 3:
            device.fail_next_write(IoError{IoErrorKind::Other, "unplugged"});
            break;
        default:
            device.send(input.ConsumeRandomLengthString(512));
            break;
    }
}

inline void check_poll(const auto& polled, std::uint8_t axes) {
    if (!polled) {
        return;
    }
    if (const auto* position =
            std::get_if<orvex_hardware::devices::shared_messages::Position>(&*polled)) {
        if (position->axis_index >= axes) {
            std::abort();
        }
    }
}

// `axes`: how many axes a position line of the family can name.
template <class Device, class Settings>
int run_device_stream(const std::uint8_t* data, std::size_t size,
                      const orvex_hardware::devices::test::Script& script, const char* line_end,
                      std::uint8_t axes) {
    FuzzedDataProvider input(data, size);
    auto device = std::make_shared<FakeDevice>();
    if (input.ConsumeBool()) {
        orvex_hardware::devices::test::add_replies(*device, script, line_end);
    }
    for (int before = input.ConsumeIntegralInRange(0, 3); before > 0; --before) {
        device_step(input, *device);
    }
    orvex_hardware::testing::FakeOpener opener;
    opener.add_device("fuzz", device);
    auto opened = Device::open(opener, "fuzz", orvex_hardware::SerialBaudRate::B19200);
    if (!opened) {
        return 0;
    }
    while (input.remaining_bytes() > 0) {
        if (input.ConsumeIntegralInRange(0, 15) == 0) {
            opened->write_settings(Settings{});
        } else {
            device_step(input, *device);
        }
        check_poll(opened->poll(), axes);
    }
    // Whatever is still waiting is worked off, as the hardware task would.
    for (int polls = 0; polls < 20000 && device->has_pending_input(); ++polls) {
        check_poll(opened->poll(), axes);
    }
    return 0;
}

}  // namespace scalvue::fuzz
