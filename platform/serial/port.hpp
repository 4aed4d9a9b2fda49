#pragma once

// An open serial port. Every read waits at most the port's time-out for its first byte, so a
// silent device never blocks its owner for long.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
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

// The `satisfied` of a read_all that reads until the data pauses.
struct NeverSatisfied {
    bool operator()() const { return false; }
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

    // Hands every chunk that arrives to `take(std::span<const std::uint8_t>)` until a read times
    // out or the limits are reached. `satisfied()` is asked before the first read and after every
    // chunk; once it holds, only what has already arrived is taken, without waiting for more.
    // Every end is success except a read error other than the time-out; chunks taken before it
    // stay taken. A template, not std::function, because every poll of a streaming device runs
    // through here: the callbacks inline into the loop.
    template <class Take, class Satisfied = NeverSatisfied>
    Result<void, IoError> read_all(Take&& take, Satisfied&& satisfied = {},
                                   ReadAllLimits limits = {}) {
        const auto deadline = std::chrono::steady_clock::now() + limits.max_duration;
        std::array<std::uint8_t, 1024> chunk;
        std::size_t total = 0;
        bool enough = satisfied();
        while (total < limits.max_bytes) {
            const std::span<std::uint8_t> into(chunk.data(),
                                               std::min(chunk.size(), limits.max_bytes - total));
            auto got = enough ? read_arrived(into) : read(into);
            if (!got) {
                if (got.error().kind == IoErrorKind::TimedOut) {
                    return {};
                }
                return err(std::move(got).error());
            }
            if (*got == 0) {
                return {};
            }
            take(std::span<const std::uint8_t>(into.first(*got)));
            total += *got;
            enough = enough || satisfied();
            if (std::chrono::steady_clock::now() >= deadline) {
                break;
            }
        }
        return {};
    }
};

}  // namespace platform::serial
