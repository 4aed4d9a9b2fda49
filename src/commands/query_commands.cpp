/*
 * Command bodies that read or change AppState through the state module's awaited operations, each
 * passing that operation's outcome back as the command's own. update_number_axes_shown first
 * awaits the store and then emits the value the store returned, so the event carries the stored
 * number rather than the requested one.
 */
#include "commands/query_commands.hpp"

#include "events/payloads.hpp"
#include "state/setting_operations.hpp"

namespace scalvue::commands {

asio::awaitable<Outcome<state::Axes>> get_axes(const platform::log::Span&, SharedState state) {
    co_return co_await state::read_axes(*state);
}

asio::awaitable<Outcome<std::optional<std::string>>> get_default_port(const platform::log::Span&,
                                                                      SharedState state) {
    co_return co_await state::read_default_port(*state);
}

asio::awaitable<Outcome<std::optional<orvex_hardware::DevicePort>>> get_connected_port(
    const platform::log::Span&, SharedState state) {
    co_return co_await state::read_connected_port(*state);
}

asio::awaitable<Outcome<std::uint8_t>> get_number_axes_shown(const platform::log::Span&,
                                                             SharedState state) {
    co_return co_await state::read_number_axes_shown(*state);
}

asio::awaitable<Outcome<void>> update_number_axes_shown(const platform::log::Span&,
                                                        std::uint8_t number_axes_shown,
                                                        SharedState state,
                                                        platform::shell::AppHandle app) {
    const auto stored = co_await state::set_number_axes_shown(*state, number_axes_shown);
    // Whatever emit returns becomes the command's result, so the stored value stays even when this
    // emit fails.
    co_return app.emit(events::NumberAxesShownChanged{stored});
}

}  // namespace scalvue::commands
