/*
 * Runs a background thread that offers numbered lines at a fixed rate and counts the lines the
 * terminal refused; the destructor stops the thread and joins it.
 */
#include "support/position_stream.hpp"

#include <fmt/format.h>

#include <chrono>

namespace orvex_hardware::testing {

PositionStream::PositionStream(PtySimulator& device, int per_second, int count)
    : thread_([this, &device, per_second, count] {
          // At 4 lines a second the period is 250000 µs; each deadline is measured from the
          // previous deadline, so delays do not add up.
          const auto period = std::chrono::microseconds(1'000'000 / per_second);
          auto next = std::chrono::steady_clock::now();
          for (int n = 0; n < count && !stopping_; ++n) {
              if (!device.offer_line(fmt::format("{}.5\tMM\t1", n))) {
                  ++lost_;
              }
              sent_ = n + 1;
              next += period;
              // The pause is the stream's rate, not a wait for anything.
              std::this_thread::sleep_until(next);
          }
      }) {}

PositionStream::~PositionStream() {
    stopping_ = true;
    thread_.join();
}

}  // namespace orvex_hardware::testing
