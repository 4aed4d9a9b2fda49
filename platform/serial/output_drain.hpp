#pragma once

// Waiting for a port's output to leave without trusting the driver to ever finish: tcdrain has no
// time-out, and a USB device that stops taking data would hold its caller (the hardware task, or
// a port scan under the hardware state's lock) forever.

#include <chrono>
#include <cstddef>
#include <functional>

#include "platform/core/result.hpp"
#include "platform/serial/error.hpp"

namespace platform::serial {

// How long the output queue may stay the same size before the port counts as stalled. Even at
// 1200 baud a UART moves a FIFO's worth of bytes well within this.
inline constexpr std::chrono::milliseconds kDrainStall{1000};

// Polls queued() until it reports 0. Succeeds then; fails with TimedOut once the count has not
// shrunk for `stall`; a failure of queued() is returned as it is.
Result<void, IoError> wait_for_empty_output(
    const std::function<Result<std::size_t, IoError>()>& queued,
    std::chrono::milliseconds stall = kDrainStall);

}  // namespace platform::serial
