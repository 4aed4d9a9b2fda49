#pragma once

// Where each kind of command parameter gets its value, and how it shows in the command's span.
// Every source has the same face:
//   kind                                  the ParameterKind the command table gives it
//   Value                                 what the body receives
//   decode(invocation, command, param)    the value, or the call's rejection text
//   field(param, value)                   the span field, or nullopt for values never logged

#include "commands/command_table.hpp"

#include "platform/core/result.hpp"
#include "platform/log/log.hpp"
#include "platform/shell/channel.hpp"
#include "platform/shell/invocation.hpp"
#include "state/decoders.hpp"

#include <nlohmann/json.hpp>
#include <orvex_hardware/corrections/linear.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace scalvue::commands::sources {

using platform::shell::Invocation;
template <class T>
using Decoded = platform::Result<T, std::string>;

// A plain JSON argument under the parameter's camelCase key. `Decode` turns the member into the
// value; its message goes into "invalid args `<key>` for command `<command>`: <message>".
template <class T, Decoded<T> (*Decode)(const nlohmann::json&)>
struct Argument {
    static constexpr ParameterKind kKind = ParameterKind::Argument;
    using Value = T;

    static Decoded<Value> decode(const Invocation& invocation, std::string_view command,
                                 const Parameter& parameter) {
        return state::deserialize_argument(invocation.args, command, parameter.key, Decode);
    }
};

// Integers are logged as numbers.
template <class T, Decoded<T> (*Decode)(const nlohmann::json&)>
struct Integer : Argument<T, Decode> {
    static std::optional<platform::log::Field> field(const Parameter& parameter, T value) {
        return platform::log::number(std::string(parameter.name), value);
    }
};

using AxisIndex = Integer<std::uint64_t, &state::decode_usize>;
using TaskId = Integer<std::uint32_t, &state::decode_u32>;
using AxisCount = Integer<std::uint8_t, &state::decode_u8>;

// Names and port names are logged as text.
struct Text : Argument<std::string, &state::decode_text> {
    static std::optional<platform::log::Field> field(const Parameter& parameter,
                                                     const std::string& value) {
        return platform::log::text(std::string(parameter.name), value);
    }
};

// Enumerations and configurations are logged in their debug form.
template <class T, Decoded<T> (*Decode)(const nlohmann::json&)>
struct Debugged : Argument<T, Decode> {
    static std::optional<platform::log::Field> field(const Parameter& parameter, const T& value) {
        using orvex_hardware::corrections::debug_form;
        using state::debug_form;
        return platform::log::debug(std::string(parameter.name), debug_form(value));
    }
};

using UnitsArgument = Debugged<state::Units, &state::decode_units>;
using PrecisionArgument = Debugged<state::Precision, &state::decode_precision>;
using FractionalModeArgument = Debugged<state::FractionalMode, &state::decode_fractional_mode>;
using LinearConfigArgument =
    Debugged<orvex_hardware::corrections::LinearAxisConfiguration, &state::decode_linear_config>;

// A channel the page opened, passed as "__CHANNEL__:<id>"; never logged.
struct Channel {
    static constexpr ParameterKind kKind = ParameterKind::Channel;
    using Value = platform::shell::MessageChannel;

    static Decoded<Value> decode(const Invocation& invocation, std::string_view command,
                                 const Parameter& parameter);
    static std::optional<platform::log::Field> field(const Parameter&, const Value&) {
        return std::nullopt;
    }
};

std::string channel_value_text(std::string_view value);

// Managed state of type T, looked up in the shell; never read from the payload, never logged.
template <class T>
struct Managed {
    static constexpr ParameterKind kKind = ParameterKind::ManagedState;
    using Value = std::shared_ptr<T>;

    static Decoded<Value> decode(const Invocation& invocation, std::string_view command,
                                 const Parameter& parameter) {
        auto state = invocation.app.template try_state<T>();
        if (!state) {
            return platform::err(platform::shell::state_not_managed_text(parameter.key, command));
        }
        return state;
    }
    static std::optional<platform::log::Field> field(const Parameter&, const Value&) {
        return std::nullopt;
    }
};

// The handle of the app that the call came from; cannot fail, never logged.
struct App {
    static constexpr ParameterKind kKind = ParameterKind::AppHandle;
    using Value = platform::shell::AppHandle;

    static Decoded<Value> decode(const Invocation& invocation, std::string_view, const Parameter&) {
        return invocation.app;
    }
    static std::optional<platform::log::Field> field(const Parameter&, const Value&) {
        return std::nullopt;
    }
};

}  // namespace scalvue::commands::sources
