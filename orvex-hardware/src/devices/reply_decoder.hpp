#pragma once

// The reply step of a poll: a family's reply parsers, tried on one line in the family's order.
// The first parser that recognises the line decides, with its value or with its error unchanged;
// a line that none recognises is Unrecognized.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "orvex_hardware/devices/reply.hpp"
#include "orvex_hardware/devices/shared_messages.hpp"
#include "poll_lines.hpp"

namespace orvex_hardware::devices {

// Message is the family's poll message, AxisSetting its per-axis setting message.
template <class Message, class AxisSetting>
class ReplyDecoder {
  public:
    template <class Value>
    using Parser = ParseResult<Value> (*)(std::string_view);

    explicit ReplyDecoder(std::string_view line) : line_(line) {}

    // A reply whose value becomes the message that on_value builds.
    template <class Value, class OnValue>
    ReplyDecoder& reply(Parser<Value> parse, OnValue on_value) {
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

    // A setting reply that is only reported, as Report.
    template <class Report, class Value>
    ReplyDecoder& report(Parser<Value> parse) {
        return reply(parse, [](Value v) { return Report{v}; });
    }

    // A per-axis setting reply that is only reported.
    template <class Value>
    ReplyDecoder& report_axis(Parser<AxisValue<Value>> parse) {
        return reply(parse, [](AxisValue<Value> v) { return AxisSetting{v.axis_index, v.value}; });
    }

    // A setting reply that is stored in `field` and reported as Report.
    template <class Report, class Value>
    ReplyDecoder& setting(Parser<Value> parse, Value& field) {
        return reply(parse, [&field](Value v) {
            field = v;
            return Report{v};
        });
    }

    // A per-axis setting reply that is stored in the `field` of the axis it names and reported as
    // that axis's setting. Kind is the setting's kind where it is not the value's own type.
    template <class Kind = void, class Value, class AxisSettings, std::size_t N>
    ReplyDecoder& axis_setting(Parser<AxisValue<Value>> parse, std::array<AxisSettings, N>& axes,
                               Value AxisSettings::*field) {
        using Reported = std::conditional_t<std::is_void_v<Kind>, Value, Kind>;
        return reply(parse, [&axes, field](AxisValue<Value> v) {
            axes[v.axis_index].*field = v.value;
            return AxisSetting{v.axis_index, Reported{v.value}};
        });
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
    std::string_view line_;
    std::optional<PollResult<Message>> answer_;
};

}  // namespace orvex_hardware::devices
