#pragma once

// The write walk of a family's setting tables: a set command for every row, in table order, at
// the back of the command queue; the idle polls send them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "orvex_hardware/link.hpp"
#include "setting_table.hpp"

namespace orvex_hardware::devices {

class SettingWriter {
  public:
    // Every command ends in `line_end`.
    SettingWriter(CommandQueue& queue, std::uint8_t line_end)
        : queue_(queue), line_end_(static_cast<char>(line_end)) {}

    template <class Rows, class Settings>
    void write_device(const Rows& rows, const Settings& settings) {
        for_each_row(rows, [&](const auto& row) {
            push(fmt::format("{} {}", row.set_word, row.format(settings.*row.field)));
        });
    }

    // Element i of axes is device axis i+1; every axis in turn.
    template <class Rows, class AxisSettings, std::size_t N>
    void write_axes(const Rows& rows, const std::array<AxisSettings, N>& axes) {
        for (unsigned n = 1; n <= N; ++n) {
            write_axis(rows, n, axes[n - 1]);
        }
    }

    // The settings of device axis n (from 1).
    template <class Rows, class AxisSettings>
    void write_axis(const Rows& rows, unsigned n, const AxisSettings& axis) {
        for_each_row(rows, [&](const auto& row) { write_row(row, n, axis); });
    }

  private:
    template <class AxisSettings, class Value, class Kind>
    void write_row(const AxisRow<AxisSettings, Value, Kind>& row, unsigned n,
                   const AxisSettings& axis) {
        push(fmt::format("{} {} {}", row.set_word, n, row.format(axis.*row.field)));
    }

    template <class AxisSettings, class Reply, class Value, std::size_t Slots, class Kind>
    void write_row(const AxisSlotRow<AxisSettings, Reply, Value, Slots, Kind>& row, unsigned n,
                   const AxisSettings& axis) {
        for (unsigned slot = 1; slot <= Slots; ++slot) {
            push(fmt::format("{} {} {} {}", row.set_word, n, slot,
                             row.format((axis.*row.field)[slot - 1])));
        }
    }

    void push(std::string command) {
        command.push_back(line_end_);
        queue_.push_back(std::move(command));
    }

    CommandQueue& queue_;
    char line_end_;
};

}  // namespace orvex_hardware::devices
