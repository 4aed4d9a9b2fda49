/*
 * Each command pairs a signature with a handler pointer in kCommands. Signatures view parameter
 * lists through spans, and the shell-supplied parameters (state, hardware, tasks, app) are shared
 * constants. A compile-time check walks the whole table and rejects any name that is not lower
 * snake case, any duplicate name, and any Argument or Channel key that is not the camelCase form
 * of its name, so a mismatch stops the build instead of failing a call.
 */
#pragma once

// The native commands as the page sees them: their names, in registration order, and
// for each its parameters in declaration order. The dispatcher routes by these names and every
// handler decodes its arguments by these keys, so what the page's bindings must send is written
// down once, here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform::shell {
// A forward declaration is enough, because the handler declarations and the Handler pointer type
// name Invocation by value without needing its definition.
struct Invocation;
}

namespace scalvue::commands {

// Where a parameter's value comes from. Only `Argument` and `Channel` read the page's payload;
// the others are supplied by the shell and are never described to the page.
enum class ParameterKind : std::uint8_t { Argument, Channel, ManagedState, AppHandle };

// One parameter of a command. Its kind decides whether the page sends it and, through
// key_is_camel_case, which spelling of the key is allowed.
struct Parameter {
    std::string_view name;  // snake_case: the span field, and the key for shell-supplied values
    std::string_view key;   // camelCase payload key for Argument and Channel, else the name
    ParameterKind kind;
};

// The name the dispatcher routes by, plus a span over a statically stored parameter list. A
// Signature owns nothing, and many signatures can share one list.
struct Signature {
    std::string_view name;
    std::span<const Parameter> parameters;
};

namespace parameters {
// Shell-supplied parameters, reused across lists. Their key repeats the name, which
// key_is_camel_case requires for kinds the page does not send.
inline constexpr Parameter kState{"state", "state", ParameterKind::ManagedState};
inline constexpr Parameter kHardware{"hardware", "hardware", ParameterKind::ManagedState};
inline constexpr Parameter kTasks{"tasks", "tasks", ParameterKind::ManagedState};
inline constexpr Parameter kApp{"app", "app", ParameterKind::AppHandle};
// The one page argument shared by many lists; axisIndex is the camelCase of axis_index.
inline constexpr Parameter kAxisIndex{"axis_index", "axisIndex", ParameterKind::Argument};

template <std::size_t N>
using List = std::array<Parameter, N>;

// Two channels whose ids the page sends under onRefresh and onError. kPollArguments in
// descriptions.cpp types them in this same order.
inline constexpr List<4> kPollAvailablePorts{{
    kTasks,
    kHardware,
    {"on_refresh", "onRefresh", ParameterKind::Channel},
    {"on_error", "onError", ParameterKind::Channel},
}};
// id has no underscore, so its camelCase key is the same word.
inline constexpr List<2> kStopTask{{kTasks, {"id", "id", ParameterKind::Argument}}};
// A list may back any number of signatures; kStateOnly serves several read-only commands.
inline constexpr List<1> kStateOnly{{kState}};
inline constexpr List<1> kHardwareOnly{{kHardware}};
inline constexpr List<4> kUpdateAxisName{
    {kAxisIndex, {"name", "name", ParameterKind::Argument}, kState, kApp}};
// The axis-update lists share one shape: the index, the new value, then state and app from the
// shell.
inline constexpr List<4> kUpdateAxisUnits{
    {kAxisIndex, {"units", "units", ParameterKind::Argument}, kState, kApp}};
inline constexpr List<4> kUpdateAxisPrecision{
    {kAxisIndex, {"precision", "precision", ParameterKind::Argument}, kState, kApp}};
inline constexpr List<4> kUpdateAxisFractionalMode{
    {kAxisIndex, {"fractional_mode", "fractionalMode", ParameterKind::Argument}, kState, kApp}};
inline constexpr List<4> kUpdateAxisLinearConfig{
    {kAxisIndex, {"linear_config", "linearConfig", ParameterKind::Argument}, kState, kApp}};
inline constexpr List<4> kUpdateAxisAxialConfig{
    {kAxisIndex, {"axial_config", "axialConfig", ParameterKind::Argument}, kState, kApp}};
// Connecting takes only the port name from the page and the hardware state; it has no app handle.
inline constexpr List<2> kConnectToPort{{{"port", "port", ParameterKind::Argument}, kHardware}};
// Datum takes only the index from the page; the value it stores is computed from the raw position.
inline constexpr List<3> kDatumAxis{{kAxisIndex, kState, kApp}};
inline constexpr List<3> kUpdateNumberAxesShown{
    {{"number_axes_shown", "numberAxesShown", ParameterKind::Argument}, kState, kApp}};
}  // namespace parameters

namespace signatures {
// Being inline constexpr, each signature is one object across translation units;
// follows_the_command_table in descriptions.cpp depends on this when it compares signatures by
// address.
inline constexpr Signature kPollAvailablePorts{"poll_available_ports",
                                               parameters::kPollAvailablePorts};
inline constexpr Signature kStopTask{"stop_task", parameters::kStopTask};
// The getters that share kStateOnly differ only in their names.
inline constexpr Signature kGetAxes{"get_axes", parameters::kStateOnly};
inline constexpr Signature kUpdateAxisName{"update_axis_name", parameters::kUpdateAxisName};
inline constexpr Signature kUpdateAxisUnits{"update_axis_units", parameters::kUpdateAxisUnits};
inline constexpr Signature kUpdateAxisPrecision{"update_axis_precision",
                                                parameters::kUpdateAxisPrecision};
inline constexpr Signature kUpdateAxisFractionalMode{"update_axis_fractional_mode",
                                                     parameters::kUpdateAxisFractionalMode};
inline constexpr Signature kUpdateAxisLinearConfig{"update_axis_linear_config",
                                                   parameters::kUpdateAxisLinearConfig};
inline constexpr Signature kUpdateAxisAxialConfig{"update_axis_axial_config",
                                                  parameters::kUpdateAxisAxialConfig};
inline constexpr Signature kGetDefaultPort{"get_default_port", parameters::kStateOnly};
inline constexpr Signature kGetConnectedPort{"get_connected_port", parameters::kStateOnly};
inline constexpr Signature kConnectToPort{"connect_to_port", parameters::kConnectToPort};
// Disconnecting and autoconfiguring both take only the hardware state.
inline constexpr Signature kDisconnectFromPort{"disconnect_from_port", parameters::kHardwareOnly};
inline constexpr Signature kDatumAxis{"datum_axis", parameters::kDatumAxis};
inline constexpr Signature kAutoconfigureDevice{"autoconfigure_device", parameters::kHardwareOnly};
inline constexpr Signature kGetNumberAxesShown{"get_number_axes_shown", parameters::kStateOnly};
inline constexpr Signature kUpdateNumberAxesShown{"update_number_axes_shown",
                                                  parameters::kUpdateNumberAxesShown};
}  // namespace signatures

// One handler per command (handlers.cpp): it takes the call over, starts its task and returns.
using Handler = void (*)(platform::shell::Invocation invocation);

// Each handler is stored in kCommands by address, so its type must match Handler exactly.
void handle_poll_available_ports(platform::shell::Invocation invocation);
void handle_stop_task(platform::shell::Invocation invocation);
void handle_get_axes(platform::shell::Invocation invocation);
void handle_update_axis_name(platform::shell::Invocation invocation);
void handle_update_axis_units(platform::shell::Invocation invocation);
void handle_update_axis_precision(platform::shell::Invocation invocation);
void handle_update_axis_fractional_mode(platform::shell::Invocation invocation);
void handle_update_axis_linear_config(platform::shell::Invocation invocation);
void handle_update_axis_axial_config(platform::shell::Invocation invocation);
void handle_get_default_port(platform::shell::Invocation invocation);
void handle_get_connected_port(platform::shell::Invocation invocation);
void handle_connect_to_port(platform::shell::Invocation invocation);
void handle_disconnect_from_port(platform::shell::Invocation invocation);
void handle_datum_axis(platform::shell::Invocation invocation);
void handle_autoconfigure_device(platform::shell::Invocation invocation);
void handle_get_number_axes_shown(platform::shell::Invocation invocation);
void handle_update_number_axes_shown(platform::shell::Invocation invocation);

// Holds a reference to its signature, not a copy, so every command refers to the single object in
// signatures.
struct Command {
    const Signature& signature;
    Handler handle;
};

// Registration order: the order the builder registers them and the page's bindings list them.
inline constexpr std::array<Command, 17> kCommands{{
    {signatures::kPollAvailablePorts, &handle_poll_available_ports},
    {signatures::kStopTask, &handle_stop_task},
    {signatures::kGetAxes, &handle_get_axes},
    {signatures::kUpdateAxisName, &handle_update_axis_name},
    {signatures::kUpdateAxisUnits, &handle_update_axis_units},
    {signatures::kUpdateAxisPrecision, &handle_update_axis_precision},
    {signatures::kUpdateAxisFractionalMode, &handle_update_axis_fractional_mode},
    {signatures::kUpdateAxisLinearConfig, &handle_update_axis_linear_config},
    {signatures::kUpdateAxisAxialConfig, &handle_update_axis_axial_config},
    {signatures::kGetDefaultPort, &handle_get_default_port},
    {signatures::kGetConnectedPort, &handle_get_connected_port},
    {signatures::kConnectToPort, &handle_connect_to_port},
    {signatures::kDisconnectFromPort, &handle_disconnect_from_port},
    {signatures::kDatumAxis, &handle_datum_axis},
    {signatures::kAutoconfigureDevice, &handle_autoconfigure_device},
    {signatures::kGetNumberAxesShown, &handle_get_number_axes_shown},
    {signatures::kUpdateNumberAxesShown, &handle_update_number_axes_shown},
}};

namespace table_checks {
// Only lowercase ASCII letters and the underscore pass; digits and uppercase fail, so a command
// name such as get_axes2 would stop the build.
constexpr bool is_lower_snake(char c) {
    return (c >= 'a' && c <= 'z') || c == '_';
}

// The payload key of a page-supplied parameter is its name in camelCase.
constexpr bool key_is_camel_case(const Parameter& parameter) {
    // The page never sends the shell-supplied kinds, so their key must equal the name exactly.
    if (parameter.kind != ParameterKind::Argument && parameter.kind != ParameterKind::Channel) {
        return parameter.key == parameter.name;
    }
    // k moves along the key while the loop moves along the name; each underscore is dropped and
    // makes the next letter uppercase. For axis_index, a, x, i, s match, _ sets the flag, i must
    // be I, and k ends at 9, the length of axisIndex.
    std::size_t k = 0;
    bool upper_next = false;
    for (const char c : parameter.name) {
        if (c == '_') {
            upper_next = true;
            continue;
        }
        // The subtraction maps 'a'..'z' onto 'A'..'Z' and still works in a constant expression.
        const char expected = upper_next ? static_cast<char>(c - 'a' + 'A') : c;
        // A key shorter than the spelling derived from the name, or any character that differs,
        // fails at once.
        if (k >= parameter.key.size() || parameter.key[k] != expected)
            return false;
        ++k;
        upper_next = false;
    }
    // Rejects keys with extra trailing characters that the name did not produce, such as key idx
    // for name id.
    return k == parameter.key.size();
}

// For each command, checks the characters of its name, compares it with every later command, and
// checks the key of each parameter.
constexpr bool well_formed() {
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        for (const char c : kCommands[i].signature.name) {
            if (!is_lower_snake(c))
                return false;
        }
        // Comparing only with later entries covers every pair exactly once; for 17 commands that
        // is 136 comparisons.
        for (std::size_t j = i + 1; j < kCommands.size(); ++j) {
            if (kCommands[i].signature.name == kCommands[j].signature.name)
                return false;
        }
        for (const auto& parameter : kCommands[i].signature.parameters) {
            if (!key_is_camel_case(parameter))
                return false;
        }
    }
    return true;
}
}  // namespace table_checks

// Evaluated at compile time, so a bad name or key never reaches the page.
static_assert(table_checks::well_formed(),
              "command names must be distinct snake_case and argument keys their camelCase");

}  // namespace scalvue::commands
