#pragma once

// A family describes each of its settings once, as a row: the command that reads it, the command
// that sets it, the parser of its reply, where it lives in the settings record and how a set
// command writes its value. A family keeps its rows in two tables (std::tuple), one for the
// settings of the whole device and one for the settings of each axis; open reads them, the poll
// decodes their replies and write_settings queues their set commands, all in table order, so the
// three can never disagree about a setting.
//
// A read command is the row's read word, then the axis number and the slot number where the row
// has them, blank-separated; a set command is the set word, the same numbers and the value's text.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "orvex_hardware/devices/reply.hpp"
#include "orvex_hardware/devices/settings.hpp"

namespace orvex_hardware::devices {

template <class Value>
using ReplyParser = ParseResult<Value> (*)(std::string_view);

// How a set command writes a value.
template <class Value>
using ValueFormatter = std::string (*)(Value);

// The usual text of a value in a set command: its one digit.
template <class Value>
std::string digit_text(Value value) {
    return std::string(1, command_digit(value));
}

// A setting of the whole device; the poll reports its reply as the message Report.
template <class Settings, class Value, class Report>
struct DeviceRow {
    std::string_view read_word;
    std::string_view set_word;
    ReplyParser<Value> parse;
    Value Settings::*field;
    ValueFormatter<Value> format;
};

// A setting of every axis; the poll reports its reply as an axis setting of kind Kind.
template <class AxisSettings, class Value, class Kind>
struct AxisRow {
    std::string_view read_word;
    std::string_view set_word;
    ReplyParser<AxisValue<Value>> parse;
    Value AxisSettings::*field;
    ValueFormatter<Value> format;
};

// A setting of every axis that the device keeps in numbered slots (1 up to Slots), each read and
// set on its own; the poll reports a reply as all slots of the axis, as kind Kind. Reply carries
// axis_index, slot_index and value.
template <class AxisSettings, class Reply, class Value, std::size_t Slots, class Kind>
struct AxisSlotRow {
    std::string_view read_word;
    std::string_view set_word;
    ReplyParser<Reply> parse;
    std::array<Value, Slots> AxisSettings::*field;
    ValueFormatter<Value> format;
};

template <class Report, class Settings, class Value>
constexpr DeviceRow<Settings, Value, Report> device_row(
    std::string_view read_word, std::string_view set_word, ReplyParser<Value> parse,
    Value Settings::*field,
    std::type_identity_t<ValueFormatter<Value>> format = digit_text<Value>) {
    return {read_word, set_word, parse, field, format};
}

// Kind is the setting's kind where it is not the value's own type.
template <class Kind = void, class AxisSettings, class Value>
constexpr AxisRow<AxisSettings, Value, std::conditional_t<std::is_void_v<Kind>, Value, Kind>>
axis_row(std::string_view read_word, std::string_view set_word, ReplyParser<AxisValue<Value>> parse,
         Value AxisSettings::*field,
         std::type_identity_t<ValueFormatter<Value>> format = digit_text<Value>) {
    return {read_word, set_word, parse, field, format};
}

template <class Kind, class AxisSettings, class Reply, class Value, std::size_t Slots>
constexpr AxisSlotRow<AxisSettings, Reply, Value, Slots, Kind> axis_slot_row(
    std::string_view read_word, std::string_view set_word, ReplyParser<Reply> parse,
    std::array<Value, Slots> AxisSettings::*field,
    std::type_identity_t<ValueFormatter<Value>> format = digit_text<Value>) {
    return {read_word, set_word, parse, field, format};
}

// Visits the rows of a table in order.
template <class Rows, class Visit>
void for_each_row(const Rows& rows, Visit visit) {
    std::apply([&visit](const auto&... row) { (visit(row), ...); }, rows);
}

}  // namespace orvex_hardware::devices
