#pragma once

// The one shared state of the running application: the eight axes, the default and connected
// ports and the number of axes shown. It lives inside a fair async read-write lock; every read
// takes the read lock and every change the write lock.
//
// The operations the hardware task calls emit their change events while still holding the write
// lock, so no other change can slip between a change and its event. Native listeners therefore
// must never wait for this lock inside an emit; they post their work instead.

#include "platform/core/result.hpp"
#include "platform/log/log.hpp"
#include "platform/runtime/rw_lock.hpp"
#include "state/axis_status.hpp"
#include "state/change_announcer.hpp"
#include "state/real_axis.hpp"

#include <asio/awaitable.hpp>
#include <orvex_hardware/errors.hpp>
#include <orvex_hardware/messages/device_port.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace scalvue::state {

inline constexpr std::string_view kAxisIndexError = "Axis index must be between 0 and 7";

struct AppState {
    Axes axes;
    // Must not own the app: the app keeps this state, so that would be a reference cycle.
    std::shared_ptr<const ChangeAnnouncer> announcer;
    // The port name of the last device that was connected.
    std::optional<std::string> default_port;
    std::optional<orvex_hardware::DevicePort> connected_port;
    // 1 to 8, counted from axis 0.
    std::uint8_t number_axes_shown = kAxisCount;
};

using SharedAppState = platform::runtime::RwLock<AppState>;

// A consistent copy of all eight axes, taken under one read lock.
asio::awaitable<Axes> read_axes(SharedAppState& state);

// The operations below run in a span named after them, a child of `parent` when one is given.

// After a device opened: makes its port the default (announcing it only when the name changed,
// compared byte for byte) and the connected port.
asio::awaitable<void> set_connected_device(SharedAppState& state,
                                           orvex_hardware::DevicePort connected_device_port,
                                           const platform::log::Span* parent = nullptr);

// After a disconnect or a failed connection: no connected port, and every axis loses its
// readings and status. Announces every one of those changes even when nothing was connected. The
// default port stays.
asio::awaitable<void> unset_connected_device(SharedAppState& state,
                                             const platform::log::Span* parent = nullptr);

// The hardware task has already logged the failure; this clears the connection.
asio::awaitable<void> handle_device_connection_error(SharedAppState& state,
                                                     const orvex_hardware::ConnectionError& error,
                                                     const platform::log::Span* parent = nullptr);

// Logs the error; whether the device is dropped is the hardware task's decision.
void handle_device_error(const orvex_hardware::SerialError& error,
                         const platform::log::Span* parent = nullptr);

// Stores one reading (metres) and its correction by the axis's units, and announces it, even
// when nothing changed. An axis index of 8 or more is ignored without a trace.
asio::awaitable<void> update_axis_position(SharedAppState& state, std::size_t axis, double position,
                                           const platform::log::Span* parent = nullptr);

// Stores and announces the status (the shell's direct emit); the emit's error text, or the index
// text, is returned. A failed emit keeps the new status.
asio::awaitable<platform::Result<void, std::string>> update_axis_status(
    SharedAppState& state, std::size_t axis, AxisStatus status,
    const platform::log::Span* parent = nullptr);

// Gives a device line that nothing recognised a place in the log context; changes nothing.
void handle_unrecognized_message(std::string_view message,
                                 const platform::log::Span* parent = nullptr);

}  // namespace scalvue::state
