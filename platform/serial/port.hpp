#pragma once

// An open serial port. Every read waits at most the port's time-out for its first byte, so a
// silent device never blocks its owner for long.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/result.hpp"
#include "platform/serial/error.hpp"

namespace platform::serial {

// The one time-out of every open port, for reads and writes.
inline constexpr std::chrono::milliseconds kPortTimeout{10};

// Bounds of one read_until_timeout call: a device that never pauses must not grow memory or keep
// its reader from its other work.
struct ReadAllLimits {
    std::size_t max_bytes = 4096;
    std::chrono::milliseconds max_duration{100};
};

class Port {
  public:
    virtual ~Port() = default;
    Port() = default;
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // Waits up to the time-out for the first byte, then returns at once with what is there (at
    // most into.size() bytes). Nothing within the time-out: IoErrorKind::TimedOut.
    virtual Result<std::size_t, IoError> read(std::span<std::uint8_t> into) = 0;

    // Writes every byte; waits up to the time-out each time the output is full.
    virtual Result<void, IoError> write_all(std::span<const std::uint8_t> bytes) = 0;

    // Waits until everything written has been sent. Never discards.
    virtual Result<void, IoError> drain() = 0;

    // Appends everything that arrives until a read times out, or until the limits are reached.
    // Both ends are success; bytes read before a failure stay appended.
    Result<void, IoError> read_until_timeout(std::vector<std::uint8_t>& out,
                                             ReadAllLimits limits = {});
};

}  // namespace platform::serial
