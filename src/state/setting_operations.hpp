#pragma once

// The operations of AppState that the commands use. Unlike the hardware side, they never emit
// while holding the lock: each takes the write lock only for its change, and the announcing (by
// the axis setters here, or by the command) follows the release. An index of 8 or more is
// refused before the lock is requested, so it is answered at once even while a writer holds it.

#include "platform/core/result.hpp"
#include "state/app_state.hpp"
#include "state/axis_settings.hpp"
#include "state/change_announcer.hpp"

#include <asio/awaitable.hpp>
#include <orvex_hardware/corrections/linear.hpp>
#include <orvex_hardware/messages/device_port.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scalvue::state {

using Outcome = platform::Result<void, std::string>;

inline constexpr std::string_view kNoPositionError = "No position data available for this axis";

// Each stores the value as given (no comparison with the old one, no validation), releases the
// lock and announces it through `announcer`, which must outlive the operation. A failed emit's text
// is returned; the value stays.
asio::awaitable<Outcome> set_axis_name(SharedAppState& state, std::size_t axis, std::string name,
                                       const ChangeAnnouncer& announcer);
// Lowers ThreeDp to TwoDp for any units but Inches, and then announces the precision too.
asio::awaitable<Outcome> set_axis_units(SharedAppState& state, std::size_t axis, Units units,
                                        const ChangeAnnouncer& announcer);
asio::awaitable<Outcome> set_axis_precision(SharedAppState& state, std::size_t axis,
                                            Precision precision, const ChangeAnnouncer& announcer);
asio::awaitable<Outcome> set_axis_fractional_mode(SharedAppState& state, std::size_t axis,
                                                  FractionalMode mode,
                                                  const ChangeAnnouncer& announcer);
// Positions are not recomputed: the next reading applies the new configuration.
asio::awaitable<Outcome> set_axis_linear_config(
    SharedAppState& state, std::size_t axis,
    orvex_hardware::corrections::LinearAxisConfiguration config, const ChangeAnnouncer& announcer);
asio::awaitable<Outcome> set_axis_axial_config(
    SharedAppState& state, std::size_t axis,
    orvex_hardware::corrections::LinearAxisConfiguration config, const ChangeAnnouncer& announcer);

// What a datum changed: the active configuration (axial for an axis in degrees) and both
// positions afterwards, one recomputed and the other as it was.
struct DatumOutcome {
    bool axial = false;
    orvex_hardware::corrections::LinearAxisConfiguration config;
    std::optional<orvex_hardware::corrections::LengthMM> linear_position;
    std::optional<orvex_hardware::corrections::AngleDegrees> angular_position;
};

// Re-zeroes the active configuration at the last raw reading. Emits nothing.
asio::awaitable<platform::Result<DatumOutcome, std::string>> datum_axis_from_raw_position(
    SharedAppState& state, std::size_t axis);

// 0 becomes 1, anything above 8 becomes 8.
std::uint8_t clamp_number_axes_shown(std::uint8_t requested);
// Clamps before locking; returns the value stored. Emits nothing.
asio::awaitable<std::uint8_t> set_number_axes_shown(SharedAppState& state, std::uint8_t requested);

asio::awaitable<std::optional<std::string>> read_default_port(SharedAppState& state);
asio::awaitable<std::optional<orvex_hardware::DevicePort>> read_connected_port(
    SharedAppState& state);
asio::awaitable<std::uint8_t> read_number_axes_shown(SharedAppState& state);

}  // namespace scalvue::state
