#pragma once

// A scripted device on a pseudo-terminal. The test opens port_name() like any serial port; a
// thread on the master side reads the commands written to it and answers from its table, with
// real termios and real timing in between.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace orvex_hardware::testing {

struct PtyScript {
    // A command line (without its CR or LF) and the reply line sent back (without line end).
    std::map<std::string, std::string> replies;
    // Appended to every reply and unsolicited line.
    std::string line_end = "\n";
    // Send each command line back, with line_end, before its reply.
    bool echo = false;
    // Commands never answered, even when the table has a reply.
    std::set<std::string> silent;
    // Answer only while the port is set to this rate; every rate when absent.
    std::optional<std::uint32_t> baud;
    // Hand every byte over no faster than a real line at the port's current rate would carry it
    // (ten bits a byte); a pty by itself delivers a whole write at once.
    bool paced = false;
};

class PtySimulator {
  public:
    // Creates the pty and starts the device thread. Aborts the test run when no pty can be had.
    explicit PtySimulator(PtyScript script);
    ~PtySimulator();
    PtySimulator(const PtySimulator&) = delete;
    PtySimulator& operator=(const PtySimulator&) = delete;

    // The slave's path, e.g. /dev/pts/7.
    const std::string& port_name() const { return port_name_; }

    void set_reply(const std::string& command, std::string reply);
    void set_silent(const std::string& command, bool silent);
    void set_echo(bool echo);
    // An unsolicited line, followed by line_end.
    void send_line(const std::string& text);
    // Raw bytes, nothing appended.
    void send_bytes(const std::string& bytes);
    // An unsolicited line, only if the terminal has room for it now; false when it is full (as
    // it fills while nobody reads the port), so that a streaming device never blocks its sender.
    // A paced line is sent as send_line sends it: it waits its turn on the line, as the line
    // carries it.
    bool offer_line(const std::string& text);

    // Pulls the plug: every write ends at once, one still waiting for room on a full terminal
    // included, and nothing more is sent or answered. A thread that sends can then be joined
    // whether or not anyone reads the port.
    void unplug() { stopping_ = true; }

    // Every command line received so far, in order, blank lines left out.
    std::vector<std::string> commands() const;
    // The rate the port is set to right now, as seen from the master side.
    std::uint32_t current_baud() const;

  private:
    void run();
    void handle_command(const std::string& command);
    void write_master(const std::string& bytes);
    // Writes all of `bytes`, or nothing when not even the first byte fits (and `wait` is false).
    bool write_master_locked(const std::string& bytes, bool wait);
    // Writes `bytes` no faster than the line at `baud` carries them; waits while nobody reads.
    void write_paced(const std::string& bytes, std::uint32_t baud);

    int master_ = -1;
    // Held open so the line never hangs up between openings and keeps its raw settings.
    int slave_ = -1;
    int wake_[2] = {-1, -1};
    std::string port_name_;
    mutable std::mutex mutex_;
    std::mutex write_mutex_;
    // When the last paced byte is through the line; the next one starts no earlier.
    std::chrono::steady_clock::time_point line_free_;
    PtyScript script_;
    std::vector<std::string> commands_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace orvex_hardware::testing
