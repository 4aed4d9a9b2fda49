#pragma once

// One open Rilvane V4 RF receiver: its connection sequence, its poll and its queued settings.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "orvex_hardware/devices/rilvane_v4_types.hpp"
#include "orvex_hardware/devices/serial_baud_rate.hpp"
#include "orvex_hardware/errors.hpp"
#include "orvex_hardware/link.hpp"
#include "platform/core/result.hpp"
#include "platform/serial/opener.hpp"

namespace orvex_hardware::devices::rilvane_v4 {

class RilvaneV4Device {
  public:
    // Idle polls between two queued commands, and between two status queries.
    static constexpr unsigned queue_period = 10;
    static constexpr unsigned status_period = 110;
    static constexpr std::string_view status_command = "stat\n";

    // Opens the port, identifies the receiver, reads all of its settings and asks for its
    // status; a receiver that does not answer the status query is still opened, without one.
    static platform::Result<RilvaneV4Device, ConnectionError> open(
        const platform::serial::Opener& opener, std::string_view port_name, SerialBaudRate baud);

    // Reads once and looks at one line at most. Idle polls send the queued commands and the
    // status query on their cadence.
    platform::Result<RilvaneV4Message, SerialError> poll();

    // Queues the 78 set commands; the idle polls send them.
    void write_settings(const RilvaneV4Settings& settings);

    const std::string& port_name() const { return port_name_; }
    SerialBaudRate baud_rate() const { return baud_; }
    const std::string& firmware_version() const { return firmware_version_; }
    // The settings as the receiver last reported them.
    const RilvaneV4Settings& reported_settings() const { return reported_settings_; }
    const std::optional<AxisStatusMasks>& reported_status() const { return reported_status_; }
    const CommandQueue& command_queue() const { return command_queue_; }

  private:
    RilvaneV4Device() = default;

    platform::Result<RilvaneV4Message, SerialError> idle_step();
    platform::Result<RilvaneV4Message, SerialError> decode(std::string_view raw);
    platform::Result<RilvaneV4Message, SerialError> decode_reply(std::string_view line);

    std::unique_ptr<platform::serial::Port> port_;
    ReceiveBuffer receive_buffer_;
    CommandQueue command_queue_;
    std::string port_name_;
    SerialBaudRate baud_{};
    std::string firmware_version_;
    RilvaneV4Settings reported_settings_;
    std::optional<AxisStatusMasks> reported_status_;
    unsigned idle_polls_ = 0;
};

}  // namespace orvex_hardware::devices::rilvane_v4
