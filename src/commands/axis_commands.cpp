/*
 * Adapts each axis command to the state layer. Every body but the datum wraps the app handle in an
 * announcer and awaits the matching state::set_axis_* operation, whose result becomes the
 * command's outcome; that operation decides what is stored and what is announced. The datum body
 * instead takes the computed datum back from the state layer and emits its two events itself, in a
 * fixed order.
 */
#include "commands/axis_commands.hpp"

#include "events/announcer.hpp"
#include "events/payloads.hpp"
#include "state/setting_operations.hpp"

#include <utility>

namespace scalvue::commands {

asio::awaitable<Outcome<void>> update_axis_name(const platform::log::Span&,
                                                std::uint64_t axis_index, std::string name,
                                                SharedState state, platform::shell::AppHandle app) {
    // The announcer lives in this coroutine frame until the awaited operation finishes, so it is
    // still there for anything the operation announces.
    const events::EventAnnouncer announcer(std::move(app));
    co_return co_await state::set_axis_name(*state, axis_index, std::move(name), announcer);
}

asio::awaitable<Outcome<void>> update_axis_units(const platform::log::Span&,
                                                 std::uint64_t axis_index, state::Units units,
                                                 SharedState state,
                                                 platform::shell::AppHandle app) {
    const events::EventAnnouncer announcer(std::move(app));
    co_return co_await state::set_axis_units(*state, axis_index, units, announcer);
}

asio::awaitable<Outcome<void>> update_axis_precision(const platform::log::Span&,
                                                     std::uint64_t axis_index,
                                                     state::Precision precision, SharedState state,
                                                     platform::shell::AppHandle app) {
    const events::EventAnnouncer announcer(std::move(app));
    co_return co_await state::set_axis_precision(*state, axis_index, precision, announcer);
}

asio::awaitable<Outcome<void>> update_axis_fractional_mode(const platform::log::Span&,
                                                           std::uint64_t axis_index,
                                                           state::FractionalMode fractional_mode,
                                                           SharedState state,
                                                           platform::shell::AppHandle app) {
    const events::EventAnnouncer announcer(std::move(app));
    co_return co_await state::set_axis_fractional_mode(*state, axis_index, fractional_mode,
                                                       announcer);
}

asio::awaitable<Outcome<void>> update_axis_linear_config(
    const platform::log::Span&, std::uint64_t axis_index,
    orvex_hardware::corrections::LinearAxisConfiguration linear_config, SharedState state,
    platform::shell::AppHandle app) {
    const events::EventAnnouncer announcer(std::move(app));
    co_return co_await state::set_axis_linear_config(*state, axis_index, linear_config, announcer);
}

asio::awaitable<Outcome<void>> update_axis_axial_config(
    const platform::log::Span&, std::uint64_t axis_index,
    orvex_hardware::corrections::LinearAxisConfiguration axial_config, SharedState state,
    platform::shell::AppHandle app) {
    const events::EventAnnouncer announcer(std::move(app));
    co_return co_await state::set_axis_axial_config(*state, axis_index, axial_config, announcer);
}

asio::awaitable<Outcome<void>> datum_axis(const platform::log::Span&, std::uint64_t axis_index,
                                          SharedState state, platform::shell::AppHandle app) {
    // The state layer computes the datum from the axis's raw position and reports whether the axis
    // is axial, the new configuration, and both corrected positions.
    const auto datum = co_await state::datum_axis_from_raw_position(*state, axis_index);
    // On failure the state error is returned as it is, and no event is emitted.
    if (!datum)
        co_return platform::err(datum.error());
    // Only one configuration event is sent, and the datum's kind picks it: AxisAxialConfigChanged
    // for an axial axis, AxisLinearConfigChanged otherwise. Both carry the same new config.
    auto config_emitted =
        datum->axial ? app.emit(events::AxisAxialConfigChanged{axis_index, datum->config})
                     : app.emit(events::AxisLinearConfigChanged{axis_index, datum->config});
    // A failed configuration emit becomes the command's result, so the position event is never
    // sent; nothing here undoes the datum already stored.
    if (!config_emitted)
        co_return config_emitted;
    // The position event carries both corrected positions, whatever kind the axis is, and its emit
    // result is the command's result.
    co_return app.emit(
        events::AxisPositionChanged{axis_index, datum->linear_position, datum->angular_position});
}

}  // namespace scalvue::commands
