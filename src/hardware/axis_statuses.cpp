/*
 * Turns device status reports into per-axis AxisStatus values. Each value is written through
 * update_axis_status one axis at a time in ascending order, and the results are discarded. The V4
 * masks give detailed statuses, Daskel V3 gives connected flags only, and devices without status
 * get every axis set to connected.
 */
#include "hardware/axis_statuses.hpp"

#include <orvex_hardware/devices/daskel_v3_types.hpp>

#include <cstddef>

namespace scalvue::hardware {

// Each status is a named local: g++ 12 and temporaries in a co_await (see hardware_state.cpp).

namespace {

// Bit `axis` of `mask`: with mask 0b00000101, axes 0 and 2 are true and the rest are false.
bool bit(std::uint8_t mask, std::size_t axis) {
    return ((mask >> axis) & 1U) != 0;
}

}  // namespace

asio::awaitable<void> set_all_axes_connected(state::SharedAppState& state) {
    for (std::size_t axis = 0; axis < state::kAxisCount; ++axis) {
        const state::AxisStatus status = state::AxisStatus::Connected{.connected = true};
        (void)co_await state::update_axis_status(state, axis, status);
    }
}

asio::awaitable<void> apply_rilvane_v4_status(
    state::SharedAppState& state,
    const orvex_hardware::devices::rilvane_v4::AxisStatusMasks& masks) {
    for (std::size_t axis = 0; axis < state::kAxisCount; ++axis) {
        // faulted is the inverse of status_ok, so a set bit means healthy. With status_ok
        // 0b11111110, only axis 0 is faulted.
        const state::AxisStatus status =
            state::AxisStatus::Detailed{.connected = bit(masks.connected, axis),
                                        .faulted = !bit(masks.status_ok, axis),
                                        .low_battery = bit(masks.low_battery, axis)};
        (void)co_await state::update_axis_status(state, axis, status);
    }
}

asio::awaitable<void> apply_daskel_v3_status(state::SharedAppState& state, std::uint8_t status) {
    // The bound comes from the Daskel library rather than state::kAxisCount, so axes past it are
    // never updated and keep their statuses.
    for (std::size_t axis = 0; axis < orvex_hardware::devices::daskel_v3::kAxisCount; ++axis) {
        const state::AxisStatus connected =
            state::AxisStatus::Connected{.connected = bit(status, axis)};
        (void)co_await state::update_axis_status(state, axis, connected);
    }
}

}  // namespace scalvue::hardware
