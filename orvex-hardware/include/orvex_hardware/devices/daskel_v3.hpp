#pragma once

// One open Daskel V3 multiplexer: its connection sequence, its poll and its queued settings.

#include <cstdint>
#include <string_view>

#include "orvex_hardware/devices/daskel_v3_types.hpp"
#include "orvex_hardware/devices/device_connection.hpp"
#include "orvex_hardware/devices/serial_baud_rate.hpp"
#include "orvex_hardware/errors.hpp"
#include "platform/core/result.hpp"
#include "platform/serial/opener.hpp"

namespace orvex_hardware::devices::daskel_v3 {

class DaskelV3Device : public DeviceConnection {
  public:
    // Idle polls between two queued commands, and between two status queries.
    static constexpr unsigned queue_period = 10;
    static constexpr unsigned status_period = 110;
    static constexpr std::string_view status_command = "stat\n";

    // Opens the port, identifies the multiplexer, reads all of its settings and its status; a
    // multiplexer that does not report its status is not connected.
    static platform::Result<DaskelV3Device, ConnectionError> open(
        const platform::serial::Opener& opener, std::string_view port_name, SerialBaudRate baud);

    // Reads once and looks at one line at most. Idle polls send the queued commands and the
    // status query on their cadence.
    platform::Result<DaskelV3Message, SerialError> poll();

    // Queues a set command for every setting of the multiplexer and of each axis; the idle polls
    // send them.
    void write_settings(const DaskelV3Settings& settings);

    // The settings as the multiplexer last reported them.
    const DaskelV3Settings& reported_settings() const { return reported_settings_; }
    // The last status value: bit i set means device axis i+1 is connected.
    std::uint8_t reported_status() const { return reported_status_; }

  private:
    DaskelV3Device(IdentifiedLink link, std::string_view port_name, SerialBaudRate baud);

    platform::Result<DaskelV3Message, SerialError> idle_step();
    platform::Result<DaskelV3Message, SerialError> decode(std::string_view raw);
    platform::Result<DaskelV3Message, SerialError> decode_reply(std::string_view line);

    DaskelV3Settings reported_settings_;
    std::uint8_t reported_status_ = 0;
    unsigned idle_polls_ = 0;
};

}  // namespace orvex_hardware::devices::daskel_v3
