#pragma once

// The part of opening a device that every family shares: the port, the firmware query, and the
// setting queries that turn the first failure into the ConnectionError of the open.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "orvex_hardware/devices/reply.hpp"
#include "orvex_hardware/devices/serial_baud_rate.hpp"
#include "orvex_hardware/errors.hpp"
#include "orvex_hardware/link.hpp"
#include "platform/serial/opener.hpp"

namespace orvex_hardware::devices {

// An open port that answered the firmware query.
struct IdentifiedLink {
    std::unique_ptr<platform::serial::Port> port;
    ReceiveBuffer buffer;
    std::string firmware_version;
};

// Opens the port with the link's line settings and identifies the device by its banner.
platform::Result<IdentifiedLink, ConnectionError> open_and_identify(
    const platform::serial::Opener& opener, std::string_view port_name, SerialBaudRate baud,
    std::uint8_t terminator, std::string_view banner);

// A setting reply stored for the axis (and slot) that was asked, whatever digit it carries.
template <class T>
void store(T& into, T value) {
    into = value;
}
template <class T>
void store(T& into, AxisValue<T> reply) {
    into = reply.value;
}

// Reads settings one query at a time; after the first failure it asks nothing more and holds
// the communication failure for the open to return.
class SettingReader {
  public:
    SettingReader(IdentifiedLink& link, std::uint8_t terminator, std::string_view port_name,
                  SerialBaudRate baud)
        : link_(link), terminator_(terminator), port_name_(port_name), baud_(baud) {}

    template <class Parser, class Target>
    SettingReader& read(std::string_view command, Parser parse, Target& into) {
        if (failure_) {
            return *this;
        }
        auto reply = query(*link_.port, link_.buffer, command, terminator_, parse);
        if (!reply) {
            fail(std::move(reply).error());
        } else {
            store(into, std::move(*reply));
        }
        return *this;
    }

    void fail(SerialError error) {
        failure_ = communication_failure(port_name_, baud_, std::move(error));
    }
    const std::optional<ConnectionError>& failure() const { return failure_; }

  private:
    IdentifiedLink& link_;
    std::uint8_t terminator_;
    std::string_view port_name_;
    SerialBaudRate baud_;
    std::optional<ConnectionError> failure_;
};

}  // namespace orvex_hardware::devices
