// The handlers: for each command, where its parameters come from (in declaration
// order, as the command table lists them) and which body it runs.

#include "commands/axis_commands.hpp"
#include "commands/command_table.hpp"
#include "commands/device_commands.hpp"
#include "commands/frame.hpp"
#include "commands/parameter_sources.hpp"
#include "commands/port_poll_commands.hpp"
#include "commands/query_commands.hpp"

#include <utility>

namespace scalvue::commands {

namespace {

using platform::shell::Invocation;
using sources::App;
using sources::AxisIndex;
using State = sources::Managed<state::SharedAppState>;
using Hardware = sources::Managed<hardware::SharedHardwareState>;
using TaskRegistry = sources::Managed<tasks::Tasks>;

}  // namespace

// The sources follow the table's parameter order: task registry, hardware state, then the two
// channels the page supplies. A different order or kind fails the `static_assert` in
// `run_command`.
void handle_poll_available_ports(Invocation invocation) {
    start_command<signatures::kPollAvailablePorts, TaskRegistry, Hardware, sources::Channel,
                  sources::Channel>(std::move(invocation), &poll_available_ports);
}

// The task id comes from the page, and the registry is the managed task list that `stop_task`
// looks it up in.
void handle_stop_task(Invocation invocation) {
    start_command<signatures::kStopTask, TaskRegistry, sources::TaskId>(std::move(invocation),
                                                                        &stop_task);
}

// This command takes only the shared application state and no argument from the page.
void handle_get_axes(Invocation invocation) {
    start_command<signatures::kGetAxes, State>(std::move(invocation), &get_axes);
}

void handle_update_axis_name(Invocation invocation) {
    // The axis index and the new name are decoded first, in that order. A decoding failure rejects
    // the call before the state or app handle are used.
    start_command<signatures::kUpdateAxisName, AxisIndex, sources::Text, State, App>(
        std::move(invocation), &update_axis_name);
}

void handle_update_axis_units(Invocation invocation) {
    // The units arrive through their own argument source, which decodes them before the body runs.
    start_command<signatures::kUpdateAxisUnits, AxisIndex, sources::UnitsArgument, State, App>(
        std::move(invocation), &update_axis_units);
}

void handle_update_axis_precision(Invocation invocation) {
    // Precision has a dedicated source, so a value it cannot decode rejects the call before
    // `update_axis_precision` runs.
    start_command<signatures::kUpdateAxisPrecision, AxisIndex, sources::PrecisionArgument, State,
                  App>(std::move(invocation), &update_axis_precision);
}

void handle_update_axis_fractional_mode(Invocation invocation) {
    // Fractional mode is decoded from the page's argument in the same position that the table
    // declares.
    start_command<signatures::kUpdateAxisFractionalMode, AxisIndex, sources::FractionalModeArgument,
                  State, App>(std::move(invocation), &update_axis_fractional_mode);
}

void handle_update_axis_linear_config(Invocation invocation) {
    // The linear configuration comes from `LinearConfigArgument`.
    start_command<signatures::kUpdateAxisLinearConfig, AxisIndex, sources::LinearConfigArgument,
                  State, App>(std::move(invocation), &update_axis_linear_config);
}

void handle_update_axis_axial_config(Invocation invocation) {
    // The axial command reuses the linear configuration source, so both commands accept the same
    // argument shape.
    start_command<signatures::kUpdateAxisAxialConfig, AxisIndex, sources::LinearConfigArgument,
                  State, App>(std::move(invocation), &update_axis_axial_config);
}

void handle_get_default_port(Invocation invocation) {
    // This command reads only the shared state.
    start_command<signatures::kGetDefaultPort, State>(std::move(invocation), &get_default_port);
}

void handle_get_connected_port(Invocation invocation) {
    // Like the default-port query, this command needs nothing but the state.
    start_command<signatures::kGetConnectedPort, State>(std::move(invocation), &get_connected_port);
}

void handle_connect_to_port(Invocation invocation) {
    // `Text` passes the port name on unchanged to `connect_to_port`, which looks it up byte for
    // byte.
    start_command<signatures::kConnectToPort, sources::Text, Hardware>(std::move(invocation),
                                                                       &connect_to_port);
}

void handle_disconnect_from_port(Invocation invocation) {
    // The only source is the shared hardware state that the request is queued on.
    start_command<signatures::kDisconnectFromPort, Hardware>(std::move(invocation),
                                                             &disconnect_from_port);
}

void handle_datum_axis(Invocation invocation) {
    // The body receives the index, the state and the app handle.
    start_command<signatures::kDatumAxis, AxisIndex, State, App>(std::move(invocation),
                                                                 &datum_axis);
}

void handle_autoconfigure_device(Invocation invocation) {
    // No index is taken because the request concerns the device as a whole.
    start_command<signatures::kAutoconfigureDevice, Hardware>(std::move(invocation),
                                                              &autoconfigure_device);
}

void handle_get_number_axes_shown(Invocation invocation) {
    // This command reads the shown count from the state.
    start_command<signatures::kGetNumberAxesShown, State>(std::move(invocation),
                                                          &get_number_axes_shown);
}

void handle_update_number_axes_shown(Invocation invocation) {
    // `AxisCount` decodes the new count, which the body stores in the state.
    start_command<signatures::kUpdateNumberAxesShown, sources::AxisCount, State, App>(
        std::move(invocation), &update_number_axes_shown);
}

}  // namespace scalvue::commands
