#pragma once

// An open serial port. Every read waits at most the port's time-out for its first byte, so a
// silent device never blocks its owner for long.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/core/result.hpp"
#include "platform/serial/error.hpp"

namespace platform::serial {

// The one time-out of every open port, for reads and writes.
inline constexpr std::chrono::milliseconds kPortTimeout{10};

// Bounds of one read_all call: a device that never pauses must not grow memory or keep its reader
// from its other work.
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

    // Never waits: what has already arrived (at most into.size() bytes), 0 when nothing has. A
    // port that cannot look without waiting reads as read() does, its time-out counting as
    // nothing.
    virtual Result<std::size_t, IoError> read_arrived(std::span<std::uint8_t> into);

    using ChunkSink = std::function<void(std::span<const std::uint8_t>)>;
    using Satisfied = std::function<bool()>;

    // Hands every chunk that arrives to `take` until a read times out or the limits are reached.
    // `satisfied` is asked before the first read and after every chunk; once it holds, only what
    // has already arrived is taken, without waiting for more. Every end is success except a read
    // error other than the time-out; chunks taken before it stay taken.
    Result<void, IoError> read_all(const ChunkSink& take, const Satisfied& satisfied = {},
                                   ReadAllLimits limits = {});
};

}  // namespace platform::serial
