#pragma once

// The bodies of the commands that change one axis. The index is tested before the lock is
// requested; the change is made under the write lock, and its events are emitted only after the
// release, carrying what this command stored. An emit failure becomes the command's error text
// and the change stays.

#include "commands/outcome.hpp"
#include "platform/log/log.hpp"
#include "platform/shell/app_handle.hpp"
#include "state/app_state.hpp"
#include "state/axis_settings.hpp"

#include <asio/awaitable.hpp>
#include <orvex_hardware/corrections/linear.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace scalvue::commands {

using SharedState = std::shared_ptr<state::SharedAppState>;

asio::awaitable<Outcome<void>> update_axis_name(const platform::log::Span& span,
                                                std::uint64_t axis_index, std::string name,
                                                SharedState state, platform::shell::AppHandle app);

// "axis-units-changed", then "axis-precision-changed" with TwoDp only when the precision was
// lowered; a failed first emit skips the second.
asio::awaitable<Outcome<void>> update_axis_units(const platform::log::Span& span,
                                                 std::uint64_t axis_index, state::Units units,
                                                 SharedState state, platform::shell::AppHandle app);

asio::awaitable<Outcome<void>> update_axis_precision(const platform::log::Span& span,
                                                     std::uint64_t axis_index,
                                                     state::Precision precision, SharedState state,
                                                     platform::shell::AppHandle app);

asio::awaitable<Outcome<void>> update_axis_fractional_mode(const platform::log::Span& span,
                                                           std::uint64_t axis_index,
                                                           state::FractionalMode fractional_mode,
                                                           SharedState state,
                                                           platform::shell::AppHandle app);

asio::awaitable<Outcome<void>> update_axis_linear_config(
    const platform::log::Span& span, std::uint64_t axis_index,
    orvex_hardware::corrections::LinearAxisConfiguration linear_config, SharedState state,
    platform::shell::AppHandle app);

asio::awaitable<Outcome<void>> update_axis_axial_config(
    const platform::log::Span& span, std::uint64_t axis_index,
    orvex_hardware::corrections::LinearAxisConfiguration axial_config, SharedState state,
    platform::shell::AppHandle app);

// The configuration event of the axis's kind, then "axis-position-changed" with both positions;
// a failed first emit skips the second, and the datum stays.
asio::awaitable<Outcome<void>> datum_axis(const platform::log::Span& span, std::uint64_t axis_index,
                                          SharedState state, platform::shell::AppHandle app);

}  // namespace scalvue::commands
