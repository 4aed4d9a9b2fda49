#pragma once

// Turning what a device reports about its transmitters into axis statuses. Each sets the axes
// in ascending order, one state operation at a time; a failed emit is not the device's
// business, so the results are dropped.

#include "state/app_state.hpp"

#include <orvex_hardware/devices/rilvane_v4_types.hpp>

#include <asio/awaitable.hpp>

#include <cstdint>

namespace scalvue::hardware {

// Connected { connected: true } on all eight axes, for devices that report no status.
asio::awaitable<void> set_all_axes_connected(state::SharedAppState& state);

// Detailed statuses of axes 0 to 7 from bit i of each mask.
asio::awaitable<void> apply_rilvane_v4_status(
    state::SharedAppState& state,
    const orvex_hardware::devices::rilvane_v4::AxisStatusMasks& masks);

// Connected statuses of the multiplexer's three axes from the low bits of its status value;
// axes 3 to 7 keep theirs.
asio::awaitable<void> apply_daskel_v3_status(state::SharedAppState& state, std::uint8_t status);

}  // namespace scalvue::hardware
