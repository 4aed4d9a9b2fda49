#pragma once

// Numbered position lines for axis 1 ("<n>.5\tMM\t1", n from 0), sent from a thread of their
// own at a steady rate, as a device that streams its readings. A line that finds the terminal
// full (nobody reads the port) is lost, as it would be on a real line.

#include <atomic>
#include <thread>

#include "support/pty_simulator.hpp"

namespace orvex_hardware::testing {

class PositionStream {
  public:
    // Sends `count` lines, the first at once; stops early when destroyed.
    PositionStream(PtySimulator& device, int per_second, int count);
    ~PositionStream();
    PositionStream(const PositionStream&) = delete;
    PositionStream& operator=(const PositionStream&) = delete;

    int sent() const { return sent_; }
    int lost() const { return lost_; }

  private:
    std::atomic<bool> stopping_{false};
    std::atomic<int> sent_{0};
    std::atomic<int> lost_{0};
    std::thread thread_;
};

}  // namespace orvex_hardware::testing
