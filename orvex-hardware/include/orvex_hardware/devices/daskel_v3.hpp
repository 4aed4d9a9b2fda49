#pragma once

// One open Daskel V3 multiplexer: its connection sequence, its poll and its queued settings.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "orvex_hardware/devices/daskel_v3_types.hpp"
#include "orvex_hardware/devices/serial_baud_rate.hpp"
#include "orvex_hardware/errors.hpp"
#include "orvex_hardware/link.hpp"
#include "platform/core/result.hpp"
#include "platform/serial/opener.hpp"

namespace orvex_hardware::devices::daskel_v3 {

class DaskelV3Device {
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

    // Queues the 23 set commands; the idle polls send them.
    void write_settings(const DaskelV3Settings& settings);

    const std::string& port_name() const { return port_name_; }
    SerialBaudRate baud_rate() const { return baud_; }
    const std::string& firmware_version() const { return firmware_version_; }
    // The settings as the multiplexer last reported them.
    const DaskelV3Settings& reported_settings() const { return reported_settings_; }
    // The last status value: bit i set means device axis i+1 is connected.
    std::uint8_t reported_status() const { return reported_status_; }
    const CommandQueue& command_queue() const { return command_queue_; }

  private:
    DaskelV3Device() = default;

    platform::Result<DaskelV3Message, SerialError> idle_step();
    platform::Result<DaskelV3Message, SerialError> decode(std::string_view raw);
    platform::Result<DaskelV3Message, SerialError> decode_reply(std::string_view line);

    std::unique_ptr<platform::serial::Port> port_;
    ReceiveBuffer receive_buffer_;
    CommandQueue command_queue_;
    std::string port_name_;
    SerialBaudRate baud_{};
    std::string firmware_version_;
    DaskelV3Settings reported_settings_;
    std::uint8_t reported_status_ = 0;
    unsigned idle_polls_ = 0;
};

}  // namespace orvex_hardware::devices::daskel_v3
