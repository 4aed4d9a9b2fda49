#pragma once

// A Rilvane V4 receiver on a pseudo-terminal whose bytes are paced at the line's baud rate, and the
// native side composed as at start-up, connected to it. A streamer sends position lines over the
// eight axes at a fixed rate and notes when the last byte of each line is on the pty; the page
// notes when each "axis-position-changed" event reaches it. The figures are read afterwards.

#include "platform/testing/temp_dir.hpp"
#include "support/pty_simulator.hpp"
#include "support/system_run.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace scalvue::bench {

using Clock = std::chrono::steady_clock;

// Notes the arrival of every position and connection event. Runs inside the emit, on the
// hardware thread, so it copies and parses nothing.
class ArrivalLog final : public platform::shell::PageSink {
  public:
    struct Arrival {
        Clock::time_point at;
        std::string json;
    };

    platform::Result<void, std::string> send_event(std::string_view name,
                                                   std::string json) override;
    platform::Result<void, std::string> send_channel(std::uint32_t, std::string) override {
        return {};
    }
    platform::Result<void, std::string> settle(std::uint64_t, bool, std::string) override {
        return {};
    }

    // Keeps only the count of positions from now on (for runs of many minutes).
    void count_only() { count_only_ = true; }
    std::size_t position_count() const { return position_count_.load(); }
    std::vector<Arrival> positions() const;
    std::vector<Arrival> connections() const;

  private:
    mutable std::mutex mutex_;
    std::atomic<bool> count_only_{false};
    std::atomic<std::size_t> position_count_{0};
    std::vector<Arrival> positions_;
    std::vector<Arrival> connections_;
};

// The text of position line `index`: axes 1 to 8 in turn, each line with its own millimetres.
std::string position_line(std::size_t index);
// The line that `json` of an "axis-position-changed" event came from; nullopt when it matches none.
std::optional<std::size_t> line_of_event(const std::string& json);

class StreamRig {
  public:
    // `record_positions` false: a long stream does not grow the harness's own recording.
    explicit StreamRig(std::uint32_t baud, bool record_positions = true);
    StreamRig(const StreamRig&) = delete;
    StreamRig& operator=(const StreamRig&) = delete;

    // Start-up finished and the scan found the receiver; false otherwise.
    bool start();
    // Connects and waits for the first statuses. The time from the command to the connection
    // event; nullopt when the open failed or nothing came in time.
    std::optional<Clock::duration> connect();

    orvex_hardware::testing::PtySimulator& device() { return device_; }
    ArrivalLog& arrivals() { return *arrivals_; }
    integration::SystemRun& run() { return run_; }

    // How long the last connect took to be answered, whether the open succeeded or failed.
    Clock::duration last_connect_took() const { return last_connect_took_; }

    // The kernel's id of the hardware task's thread, found by start().
    int hardware_thread() const { return hardware_tid_; }

  private:
    orvex_hardware::testing::PtySimulator device_;
    platform::testing::TempDir data_home_;
    std::shared_ptr<ArrivalLog> arrivals_ = std::make_shared<ArrivalLog>();
    integration::SystemRun run_;
    int hardware_tid_ = 0;
    Clock::duration last_connect_took_{};
};

// Sends position lines at a fixed rate on a thread of its own, each as soon as it is due.
class Streamer {
  public:
    // Sends `count` lines (or until stopped when count is 0), the first now.
    Streamer(orvex_hardware::testing::PtySimulator& device, double lines_per_second,
             std::size_t count, const ArrivalLog& arrivals);
    ~Streamer();
    Streamer(const Streamer&) = delete;
    Streamer& operator=(const Streamer&) = delete;

    void stop();
    // Joins the thread; afterwards the records below are complete.
    void join();

    std::size_t sent() const { return sent_.load(); }
    // When the last byte of each line sent was on the pty (not kept for an endless stream).
    const std::vector<Clock::time_point>& line_ends() const { return line_ends_; }
    // Most lines sent whose event had not arrived, seen just after a line was sent.
    std::size_t largest_backlog() const { return largest_backlog_; }

  private:
    void run(orvex_hardware::testing::PtySimulator& device, double lines_per_second,
             std::size_t count, const ArrivalLog& arrivals);

    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> sent_{0};
    std::vector<Clock::time_point> line_ends_;
    std::size_t largest_backlog_ = 0;
    std::thread thread_;
};

// CPU time (user + system) of one thread of this process, and of the whole process.
std::optional<Clock::duration> thread_cpu_time(int tid);
Clock::duration process_cpu_time();
// Resident memory of this process in kilobytes.
std::size_t resident_kilobytes();

}  // namespace scalvue::bench
