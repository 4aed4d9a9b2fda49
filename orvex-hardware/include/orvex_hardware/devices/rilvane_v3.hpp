#pragma once

// One open Rilvane V3 RF receiver: its connection sequence (with the transmitter list), its poll
// and its queued settings.

#include <array>
#include <string_view>

#include "orvex_hardware/devices/device_connection.hpp"
#include "orvex_hardware/devices/rilvane_v3_types.hpp"
#include "orvex_hardware/devices/serial_baud_rate.hpp"
#include "orvex_hardware/errors.hpp"
#include "platform/core/result.hpp"
#include "platform/serial/opener.hpp"

namespace orvex_hardware::devices::rilvane_v3 {

class RilvaneV3Device : public DeviceConnection {
  public:
    // Idle polls that pass before each queued command is sent.
    static constexpr unsigned idle_reload = 5;
    // Lines of the transmitter list that may pass without completing it.
    static constexpr unsigned kTransmitterListLineLimit = 32;
    // Reads of the transmitter list that may bring no complete line: about one second of a
    // silent receiver at the link's read time-out.
    static constexpr unsigned kTransmitterListIdleReadLimit = 100;

    // Opens the port, identifies the receiver, reads its settings, its transmitter list (and the
    // settings of every axis with a programmed transmitter) and its association mode.
    static platform::Result<RilvaneV3Device, ConnectionError> open(
        const platform::serial::Opener& opener, std::string_view port_name, SerialBaudRate baud);

    // Reads once and looks at one line at most. Every sixth idle poll sends a queued command.
    platform::Result<RilvaneV3Message, SerialError> poll();

    // Queues a set command for every setting of the receiver and of each axis whose settings are
    // present; the idle polls send them.
    void write_settings(const RilvaneV3Settings& settings);

    // The settings as open read them; nothing changes them afterwards.
    const RilvaneV3Settings& settings() const { return settings_; }
    AssociationMode association_mode() const { return association_mode_; }
    const std::array<TransmitterType, kAxisCount>& transmitter_types() const {
        return transmitter_types_;
    }

  private:
    RilvaneV3Device(IdentifiedLink link, std::string_view port_name, SerialBaudRate baud);

    platform::Result<RilvaneV3Message, SerialError> idle_step();
    platform::Result<RilvaneV3Message, SerialError> decode(std::string_view raw) const;

    RilvaneV3Settings settings_;
    AssociationMode association_mode_{};
    std::array<TransmitterType, kAxisCount> transmitter_types_{};
    unsigned idle_countdown_ = idle_reload;
};

}  // namespace orvex_hardware::devices::rilvane_v3
