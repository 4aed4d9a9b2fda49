#pragma once

// The part of opening a device that every family shares: the port, the firmware query, and the
// setting queries that turn the first failure into the ConnectionError of the open.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "orvex_hardware/devices/reply.hpp"
#include "orvex_hardware/devices/serial_baud_rate.hpp"
#include "orvex_hardware/errors.hpp"
#include "orvex_hardware/link.hpp"
#include "platform/serial/opener.hpp"
#include "setting_table.hpp"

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

// Reads settings one query at a time, row by row of a family's setting tables; after the first
// failure it asks nothing more and holds the communication failure for the open to return.
class SettingReader {
  public:
    SettingReader(IdentifiedLink& link, std::uint8_t terminator, std::string_view port_name,
                  SerialBaudRate baud)
        : link_(link), terminator_(terminator), port_name_(port_name), baud_(baud) {}

    // One query whose value goes to `into`; `command` carries its line ending.
    template <class Parser, class Target>
    void read(std::string_view command, Parser parse, Target& into) {
        if (auto value = ask(command, parse)) {
            into = std::move(*value);
        }
    }

    template <class Rows, class Settings>
    void read_device(const Rows& rows, Settings& settings) {
        for_each_row(rows, [&](const auto& row) {
            read(fmt::format("{}{}", row.read_word, line_end()), row.parse, settings.*row.field);
        });
    }

    // Element i of axes is device axis i+1; every axis in turn.
    template <class Rows, class AxisSettings, std::size_t N>
    void read_axes(const Rows& rows, std::array<AxisSettings, N>& axes) {
        for (unsigned n = 1; n <= N; ++n) {
            read_axis(rows, n, axes[n - 1]);
        }
    }

    // The settings of device axis n (from 1). A reply is stored for the axis (and slot) that was
    // asked, whatever digit it carries.
    template <class Rows, class AxisSettings>
    void read_axis(const Rows& rows, unsigned n, AxisSettings& axis) {
        for_each_row(rows, [&](const auto& row) { read_row(row, n, axis); });
    }

    void fail(SerialError error) {
        failure_ = communication_failure(port_name_, baud_, std::move(error));
    }
    const std::optional<ConnectionError>& failure() const { return failure_; }

  private:
    // The value of one query; nothing once a query has failed.
    template <class Parser>
    std::optional<detail::parser_value_t<Parser>> ask(std::string_view command, Parser parse) {
        if (failure_) {
            return std::nullopt;
        }
        auto reply = query(*link_.port, link_.buffer, command, terminator_, parse);
        if (!reply) {
            fail(std::move(reply).error());
            return std::nullopt;
        }
        return std::move(*reply);
    }

    template <class AxisSettings, class Value, class Kind>
    void read_row(const AxisRow<AxisSettings, Value, Kind>& row, unsigned n, AxisSettings& axis) {
        if (auto reply = ask(fmt::format("{} {}{}", row.read_word, n, line_end()), row.parse)) {
            axis.*row.field = reply->value;
        }
    }

    template <class AxisSettings, class Reply, class Value, std::size_t Slots, class Kind>
    void read_row(const AxisSlotRow<AxisSettings, Reply, Value, Slots, Kind>& row, unsigned n,
                  AxisSettings& axis) {
        for (unsigned slot = 1; slot <= Slots; ++slot) {
            const std::string command =
                fmt::format("{} {} {}{}", row.read_word, n, slot, line_end());
            if (auto reply = ask(command, row.parse)) {
                (axis.*row.field)[slot - 1] = reply->value;
            }
        }
    }

    // Commands end in the byte that ends the device's replies.
    char line_end() const { return static_cast<char>(terminator_); }

    IdentifiedLink& link_;
    std::uint8_t terminator_;
    std::string_view port_name_;
    SerialBaudRate baud_;
    std::optional<ConnectionError> failure_;
};

}  // namespace orvex_hardware::devices
