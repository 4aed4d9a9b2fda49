/*
 * Reads and changes the shared application state for the hardware side. Each changing operation
 * opens a log span, waits for the write lock, changes `AppState` and calls the announcer while the
 * guard is still held, so events reach listeners in the same order as the changes. A raw reading
 * goes from `update_axis_position` through `correct`, which turns it into either a length or an
 * angle according to the axis's units. `handle_device_connection_error` opens its own span around
 * `unset_connected_device`, so the clearing is logged under the error.
 */
#include "state/app_state.hpp"

#include <utility>
#include <vector>

namespace scalvue::state {

namespace {

namespace log = platform::log;

// Returns the span by value. It is the parent's child when a parent is given and a root span
// otherwise, so each operation below logs the same way whether or not the caller passes a span.
log::Span open_span(const log::Span* parent, std::string name, std::vector<log::Field> fields,
                    log::Level level = log::Level::Info) {
    return parent != nullptr ? parent->child(std::move(name), std::move(fields), level)
                             : log::Span(std::move(name), std::move(fields), level);
}

// Applies the correction that the axis's units select and keeps only a result of that kind: an
// angle for an axis in degrees, a length otherwise.
void correct(RealAxis& axis, double raw) {
    if (axis.units == Units::Degrees) {
        // Resetting the other kind leaves at most one position set, so a reading taken after an
        // axis became degrees leaves no old length behind.
        axis.linear_position.reset();
        axis.angular_position = angular_part(axis.axial_config.apply(raw));
    } else {
        axis.linear_position = linear_part(axis.linear_config.apply(raw));
        axis.angular_position.reset();
    }
}

}  // namespace

asio::awaitable<Axes> read_axes(SharedAppState& state) {
    // The read lock is held only while the axes are copied, so all eight come from the same
    // moment.
    const auto guard = co_await state.read();
    co_return guard->axes;
}

asio::awaitable<void> set_connected_device(SharedAppState& state,
                                           orvex_hardware::DevicePort connected_device_port,
                                           const log::Span* parent) {
    const auto span = open_span(
        parent, "set_connected_device",
        {log::debug("connected_device_port", orvex_hardware::debug_form(connected_device_port))});
    auto guard = co_await state.write();
    // Only a different port name fires `default_port_changed`. A device that reconnects on the
    // same port announces nothing for the default, but the connected port below is still
    // announced.
    if (guard->default_port != connected_device_port.com_port) {
        guard->default_port = connected_device_port.com_port;
        guard->announcer->default_port_changed(guard->default_port);
    }
    // The port was taken by value and is moved in only after its `com_port` was copied into the
    // default.
    guard->connected_port = std::move(connected_device_port);
    guard->announcer->connected_port_changed(guard->connected_port);
}

asio::awaitable<void> unset_connected_device(SharedAppState& state, const log::Span* parent) {
    const auto span = open_span(parent, "unset_connected_device", {});
    auto guard = co_await state.write();
    guard->connected_port.reset();
    guard->announcer->connected_port_changed(std::nullopt);
    // Runs over all `kAxisCount` axes with no condition, so each axis gets `axis_status_cleared`
    // even when its status was already `None`.
    for (std::size_t index = 0; index < kAxisCount; ++index) {
        RealAxis& axis = guard->axes[index];
        axis.last_raw_position.reset();
        axis.linear_position.reset();
        axis.angular_position.reset();
        axis.status = AxisStatus::None{};
        guard->announcer->axis_status_cleared(index, axis.status);
    }
}

asio::awaitable<void> handle_device_connection_error(SharedAppState& state,
                                                     const orvex_hardware::ConnectionError& error,
                                                     const log::Span* parent) {
    const auto span =
        open_span(parent, "handle_device_connection_error",
                  {log::debug("error", orvex_hardware::debug_form(error))}, log::Level::Error);
    // Awaited inside the error span, so the span of `unset_connected_device` becomes its child.
    co_await unset_connected_device(state, &span);
}

void handle_device_error(const orvex_hardware::SerialError& error, const log::Span* parent) {
    const std::string form = orvex_hardware::debug_form(error);
    const auto span =
        open_span(parent, "handle_device_error", {log::debug("error", form)}, log::Level::Error);
    // The span is opened at Error level, and this warn line adds the error text to it. No state
    // changes.
    span.warn("handle_device_error called: " + form);
}

asio::awaitable<void> update_axis_position(SharedAppState& state, std::size_t axis, double position,
                                           const log::Span* parent) {
    const auto span = open_span(parent, "update_axis_position",
                                {log::number("axis", axis), log::number("position", position)});
    // The lock is taken before the index check, so an out-of-range axis still waits its turn and
    // then returns without storing or announcing anything.
    auto guard = co_await state.write();
    if (axis >= kAxisCount)
        co_return;
    RealAxis& target = guard->axes[axis];
    // The raw reading is kept alongside the corrected one.
    target.last_raw_position = position;
    correct(target, position);
    // Both optionals are passed, and `correct` has left exactly one of them set.
    guard->announcer->axis_position_changed(axis, target.linear_position, target.angular_position);
}

asio::awaitable<platform::Result<void, std::string>> update_axis_status(SharedAppState& state,
                                                                        std::size_t axis,
                                                                        AxisStatus status,
                                                                        const log::Span* parent) {
    const auto span =
        open_span(parent, "update_axis_status",
                  {log::number("axis", axis), log::debug("status", debug_form(status))});
    auto guard = co_await state.write();
    // An index of 8 or more returns `kAxisIndexError` without touching any axis.
    if (axis >= kAxisCount)
        co_return platform::err(std::string(kAxisIndexError));
    guard->axes[axis].status = status;
    // The status is stored before the emit, so a failed emit returns its error text while the new
    // status stays in place.
    co_return guard->announcer->axis_status_changed(axis, guard->axes[axis].status);
}

void handle_unrecognized_message(std::string_view message, const log::Span* parent) {
    // Opening the span records the message at Info level. The span closes when this call returns.
    const auto span =
        open_span(parent, "handle_unrecognized_message", {log::text("message", message)});
}

}  // namespace scalvue::state
