#pragma once

// One open Rilvane V4 RF receiver: its connection sequence, its poll and its queued settings.

#include <optional>
#include <string_view>

#include "orvex_hardware/devices/device_connection.hpp"
#include "orvex_hardware/devices/rilvane_v4_types.hpp"
#include "orvex_hardware/devices/serial_baud_rate.hpp"
#include "orvex_hardware/errors.hpp"
#include "platform/core/result.hpp"
#include "platform/serial/opener.hpp"

namespace orvex_hardware::devices::rilvane_v4 {

class RilvaneV4Device : public DeviceConnection {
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

    // Queues a set command for every setting of the receiver and of each axis (one for each
    // keyboard-delimiter slot); the idle polls send them.
    void write_settings(const RilvaneV4Settings& settings);

    // The settings as the receiver last reported them.
    const RilvaneV4Settings& reported_settings() const { return reported_settings_; }
    const std::optional<AxisStatusMasks>& reported_status() const { return reported_status_; }

  private:
    RilvaneV4Device(IdentifiedLink link, std::string_view port_name, SerialBaudRate baud);

    platform::Result<RilvaneV4Message, SerialError> idle_step();
    platform::Result<RilvaneV4Message, SerialError> decode(std::string_view raw);
    platform::Result<RilvaneV4Message, SerialError> decode_reply(std::string_view line);

    RilvaneV4Settings reported_settings_;
    std::optional<AxisStatusMasks> reported_status_;
    unsigned idle_polls_ = 0;
};

}  // namespace orvex_hardware::devices::rilvane_v4
