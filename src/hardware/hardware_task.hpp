#pragma once

// The one task that talks to the connected device. It owns the device exclusively; everyone else
// reaches it through the hardware queue and learns what happened from the change events that
// the application state emits.
//
// Each pass takes one waiting message without waiting for one; only when none waits does it
// poll the device once. With no device a pass blocks its thread for 100 ms, so the task belongs
// on a thread of its own.

#include "hardware/device_backend.hpp"
#include "hardware/hardware_message.hpp"
#include "platform/runtime/channel.hpp"
#include "state/app_state.hpp"

#include <asio/awaitable.hpp>

#include <chrono>
#include <memory>

namespace scalvue::hardware {

// The idle pause of a pass without a device, and the pause between closing one device and
// opening the next.
inline constexpr std::chrono::milliseconds kIdlePause{100};
inline constexpr std::chrono::milliseconds kReconnectPause{100};

// Runs until the queue is closed and drained, reporting to `state`. The task holds the state
// itself rather than the app: the app holds the hardware state, which holds this task, and a
// handle here would keep the app alive for ever. Each Connect claims its port in `connecting`
// until the open has ended, so that scans leave it alone.
asio::awaitable<void> hardware_task(std::shared_ptr<state::SharedAppState> state,
                                    std::shared_ptr<const DeviceBackend> backend,
                                    std::shared_ptr<ConnectingPorts> connecting,
                                    platform::runtime::Receiver<HardwareMessage> messages);

}  // namespace scalvue::hardware
