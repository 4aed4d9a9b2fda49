/*
 * Polls a queued-byte count every millisecond until it reads 0. The stall clock restarts on the
 * first poll and whenever the count drops. Only a count that stays the same or grows for a whole
 * stall ends in TimedOut.
 */
#include "platform/serial/output_drain.hpp"

#include <thread>

namespace platform::serial {

Result<void, IoError> wait_for_empty_output(
    const std::function<Result<std::size_t, IoError>()>& queued, std::chrono::milliseconds stall) {
    std::size_t last = 0;
    auto stalled_at = std::chrono::steady_clock::now() + stall;
    for (bool first = true;; first = false) {
        auto count = queued();
        if (!count) {
            return err(std::move(count).error());
        }
        if (*count == 0) {
            return {};
        }
        const auto now = std::chrono::steady_clock::now();
        // With the 1000 ms default, counts of 64, 64 and 32 restart the clock at the first 64 and
        // at 32.
        if (first || *count < last) {
            stalled_at = now + stall;
        } else if (now >= stalled_at) {
            return err(IoError{IoErrorKind::TimedOut, "Serial port output stalled"});
        }
        last = *count;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace platform::serial
