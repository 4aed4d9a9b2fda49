/*
 * Implements the command-side edits and reads of the shared application state. Every axis setter
 * checks the index before awaiting the write lock and changes the field inside a scoped guard.
 * Only after that scope closes does it call the matching ChangeAnnouncer method, whose result
 * becomes the operation's result. The datum, axes-shown and read operations emit nothing and leave
 * announcing to their caller.
 */
#include "state/setting_operations.hpp"

#include <algorithm>
#include <utility>

namespace scalvue::state {

namespace {

using orvex_hardware::corrections::LinearAxisConfiguration;

Outcome index_error() {
    return platform::err(std::string(kAxisIndexError));
}

// Replaces one field of one axis, then announces it after the release.
template <class Value, class Announce>
asio::awaitable<Outcome> replace_field(SharedAppState& state, std::size_t axis,
                                       Value RealAxis::*field, Value value,
                                       const ChangeAnnouncer& announcer, Announce announce) {
    // The index is refused before co_await, so a bad index never waits behind a writer.
    if (axis >= kAxisCount)
        co_return index_error();
    {
        auto guard = co_await state.write();
        // Copied rather than moved, because value is passed to the announcer after the guard is
        // released.
        guard->axes[axis].*field = value;
    }
    // announce is a pointer to a ChangeAnnouncer member; for set_axis_name it resolves to
    // axis_name_changed(axis, name).
    co_return (announcer.*announce)(axis, value);
}

}  // namespace

asio::awaitable<Outcome> set_axis_name(SharedAppState& state, std::size_t axis, std::string name,
                                       const ChangeAnnouncer& announcer) {
    return replace_field(state, axis, &RealAxis::name, std::move(name), announcer,
                         &ChangeAnnouncer::axis_name_changed);
}

asio::awaitable<Outcome> set_axis_units(SharedAppState& state, std::size_t axis, Units units,
                                        const ChangeAnnouncer& announcer) {
    if (axis >= kAxisCount)
        co_return index_error();
    // Records whether the precision was lowered, so the extra announcement can happen after the
    // lock is gone.
    bool lowered = false;
    {
        auto guard = co_await state.write();
        RealAxis& target = guard->axes[axis];
        target.units = units;
        // For example, switching to Millimeters while at ThreeDp stores TwoDp. Inches keeps
        // ThreeDp, and TwoDp or any other precision is left alone.
        if (units != Units::Inches && target.precision == Precision::ThreeDp) {
            target.precision = Precision::TwoDp;
            lowered = true;
        }
    }
    // If the units announcement fails, its error is returned and the precision announcement is
    // skipped, though the lowered precision stays stored.
    if (auto emitted = announcer.axis_units_changed(axis, units); !emitted || !lowered) {
        co_return emitted;
    }
    co_return announcer.axis_precision_changed(axis, Precision::TwoDp);
}

asio::awaitable<Outcome> set_axis_precision(SharedAppState& state, std::size_t axis,
                                            Precision precision, const ChangeAnnouncer& announcer) {
    return replace_field(state, axis, &RealAxis::precision, precision, announcer,
                         &ChangeAnnouncer::axis_precision_changed);
}

asio::awaitable<Outcome> set_axis_fractional_mode(SharedAppState& state, std::size_t axis,
                                                  FractionalMode mode,
                                                  const ChangeAnnouncer& announcer) {
    return replace_field(state, axis, &RealAxis::fractional_mode, mode, announcer,
                         &ChangeAnnouncer::axis_fractional_mode_changed);
}

asio::awaitable<Outcome> set_axis_linear_config(SharedAppState& state, std::size_t axis,
                                                LinearAxisConfiguration config,
                                                const ChangeAnnouncer& announcer) {
    return replace_field(state, axis, &RealAxis::linear_config, std::move(config), announcer,
                         &ChangeAnnouncer::axis_linear_config_changed);
}

asio::awaitable<Outcome> set_axis_axial_config(SharedAppState& state, std::size_t axis,
                                               LinearAxisConfiguration config,
                                               const ChangeAnnouncer& announcer) {
    return replace_field(state, axis, &RealAxis::axial_config, std::move(config), announcer,
                         &ChangeAnnouncer::axis_axial_config_changed);
}

asio::awaitable<platform::Result<DatumOutcome, std::string>> datum_axis_from_raw_position(
    SharedAppState& state, std::size_t axis) {
    if (axis >= kAxisCount)
        co_return platform::err(std::string(kAxisIndexError));
    // Unlike the setters, this guard is held until the coroutine returns, so the DatumOutcome is
    // built from the values just written.
    auto guard = co_await state.write();
    RealAxis& target = guard->axes[axis];
    if (!target.last_raw_position)
        co_return platform::err(std::string(kNoPositionError));
    const double raw = *target.last_raw_position;
    // An axis in Degrees datums its axial configuration; any other units datum the linear one.
    const bool axial = target.units == Units::Degrees;
    LinearAxisConfiguration& config = axial ? target.axial_config : target.linear_config;
    // The datum is set before recomputing, so the reading it was taken at maps through the new
    // configuration. Only the active kind's position is refreshed, and it becomes empty if apply
    // gives the other kind.
    config.datum(raw);
    const auto corrected = config.apply(raw);
    if (axial) {
        target.angular_position = angular_part(corrected);
    } else {
        target.linear_position = linear_part(corrected);
    }
    co_return DatumOutcome{axial, config, target.linear_position, target.angular_position};
}

std::uint8_t clamp_number_axes_shown(std::uint8_t requested) {
    // For example, 0 gives 1, 5 stays 5 and 200 gives 8.
    return std::clamp<std::uint8_t>(requested, 1, static_cast<std::uint8_t>(kAxisCount));
}

asio::awaitable<std::uint8_t> set_number_axes_shown(SharedAppState& state, std::uint8_t requested) {
    const std::uint8_t value = clamp_number_axes_shown(requested);
    auto guard = co_await state.write();
    guard->number_axes_shown = value;
    co_return value;
}

asio::awaitable<std::optional<std::string>> read_default_port(SharedAppState& state) {
    // Each read takes the shared lock only long enough to copy the field out.
    const auto guard = co_await state.read();
    co_return guard->default_port;
}

asio::awaitable<std::optional<orvex_hardware::DevicePort>> read_connected_port(
    SharedAppState& state) {
    const auto guard = co_await state.read();
    co_return guard->connected_port;
}

asio::awaitable<std::uint8_t> read_number_axes_shown(SharedAppState& state) {
    const auto guard = co_await state.read();
    co_return guard->number_axes_shown;
}

}  // namespace scalvue::state
