#pragma once

// The bodies of the readers of AppState, which copy under the read lock and cannot fail, and of
// update_number_axes_shown.

#include "commands/axis_commands.hpp"
#include "commands/outcome.hpp"
#include "platform/log/log.hpp"
#include "platform/shell/app_handle.hpp"
#include "state/real_axis.hpp"

#include <asio/awaitable.hpp>
#include <orvex_hardware/messages/device_port.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace scalvue::commands {

// All eight axes in index order; the raw readings never leave.
asio::awaitable<Outcome<state::Axes>> get_axes(const platform::log::Span& span, SharedState state);

asio::awaitable<Outcome<std::optional<std::string>>> get_default_port(
    const platform::log::Span& span, SharedState state);

asio::awaitable<Outcome<std::optional<orvex_hardware::DevicePort>>> get_connected_port(
    const platform::log::Span& span, SharedState state);

asio::awaitable<Outcome<std::uint8_t>> get_number_axes_shown(const platform::log::Span& span,
                                                             SharedState state);

// Stores the value clamped to 1..8 and emits it, also when it did not change.
asio::awaitable<Outcome<void>> update_number_axes_shown(const platform::log::Span& span,
                                                        std::uint8_t number_axes_shown,
                                                        SharedState state,
                                                        platform::shell::AppHandle app);

}  // namespace scalvue::commands
