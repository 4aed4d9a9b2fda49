#pragma once

// The reply step of a poll: a family's reply parsers, tried on one line in the family's order
// (its setting tables' rows in table order, and the parsers of replies that are not settings).
// The first parser that recognises the line decides, with its value or with its error unchanged;
// a line that none recognises is Unrecognized.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "orvex_hardware/devices/reply.hpp"
#include "orvex_hardware/devices/shared_messages.hpp"
#include "poll_lines.hpp"
#include "setting_table.hpp"

namespace orvex_hardware::devices {

// Message is the family's poll message, AxisSetting its per-axis setting message.
template <class Message, class AxisSetting>
class ReplyDecoder {
  public:
    explicit ReplyDecoder(std::string_view line) : line_(line) {}

    // A reply whose value becomes the message that on_value builds.
    template <class Value, class OnValue>
    ReplyDecoder& reply(ReplyParser<Value> parse, OnValue on_value) {
        if (answer_) {
            return *this;
        }
        auto parsed = parse(line_);
        if (!parsed) {
            answer_ = PollResult<Message>(platform::err(std::move(parsed).error()));
        } else if (parsed->has_value()) {
            answer_ = PollResult<Message>(Message(on_value(std::move(**parsed))));
        }
        return *this;
    }

    // The replies of a setting table's rows, each stored and reported: a device setting in its
    // field of `into` (the settings record), an axis setting in its field of the axis it names
    // (`into` is then the array of axis settings) and reported as that axis's setting.
    template <class Rows, class Into>
    ReplyDecoder& store_settings(const Rows& rows, Into& into) {
        for_each_row(rows, [&](const auto& row) { store_row(row, into); });
        return *this;
    }

    // The replies of a setting table's rows, only reported.
    template <class Rows>
    ReplyDecoder& report_settings(const Rows& rows) {
        for_each_row(rows, [&](const auto& row) { report_row(row); });
        return *this;
    }

    PollResult<Message> result() {
        if (answer_) {
            return std::move(*answer_);
        }
        auto text = unrecognized_text(line_);
        if (!text) {
            return platform::err(std::move(text).error());
        }
        return Message{shared_messages::Unrecognized{std::move(*text)}};
    }

  private:
    template <class Settings, class Value, class Report>
    void store_row(const DeviceRow<Settings, Value, Report>& row, Settings& settings) {
        reply(row.parse, [&](Value v) {
            settings.*row.field = v;
            return Report{v};
        });
    }

    template <class AxisSettings, class Value, class Kind, std::size_t N>
    void store_row(const AxisRow<AxisSettings, Value, Kind>& row,
                   std::array<AxisSettings, N>& axes) {
        reply(row.parse, [&](AxisValue<Value> v) {
            axes[v.axis_index].*row.field = v.value;
            return AxisSetting{v.axis_index, Kind{v.value}};
        });
    }

    template <class AxisSettings, class Reply, class Value, std::size_t Slots, class Kind,
              std::size_t N>
    void store_row(const AxisSlotRow<AxisSettings, Reply, Value, Slots, Kind>& row,
                   std::array<AxisSettings, N>& axes) {
        reply(row.parse, [&](Reply v) {
            auto& slots = axes[v.axis_index].*row.field;
            slots[v.slot_index] = v.value;
            return AxisSetting{v.axis_index, Kind{slots}};
        });
    }

    template <class Settings, class Value, class Report>
    void report_row(const DeviceRow<Settings, Value, Report>& row) {
        reply(row.parse, [](Value v) { return Report{v}; });
    }

    template <class AxisSettings, class Value, class Kind>
    void report_row(const AxisRow<AxisSettings, Value, Kind>& row) {
        reply(row.parse, [](AxisValue<Value> v) {
            return AxisSetting{v.axis_index, Kind{v.value}};
        });
    }

    std::string_view line_;
    std::optional<PollResult<Message>> answer_;
};

}  // namespace orvex_hardware::devices
