/*
 * Runs a scripted device on a pseudo-terminal. The constructor opens a non-blocking master, opens
 * the slave in raw mode and keeps it open, then starts a thread in run that waits on the master
 * and on a wake pipe. Complete command lines go to handle_command, which records them and writes
 * the echo and reply back through write_master. All master writes are serialised by write_mutex_,
 * either all at once or paced to the port's rate. mutex_ guards the script and the command log and
 * is released before any write, because write_master takes it itself.
 */
#include "support/pty_simulator.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvex_hardware::testing {

namespace {

// No recovery is attempted: the test run aborts after the errno text is printed.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "PtySimulator: %s: %s\n", what, std::strerror(errno));
    std::abort();
}

// Speeds missing from the table give 0, and write_master treats 0 as unpaced.
std::uint32_t baud_of(speed_t speed) {
    struct Speed {
        speed_t speed;
        std::uint32_t baud;
    };
    static constexpr std::array<Speed, 9> kSpeeds{{{B1200, 1200},
                                                   {B2400, 2400},
                                                   {B4800, 4800},
                                                   {B9600, 9600},
                                                   {B19200, 19200},
                                                   {B38400, 38400},
                                                   {B57600, 57600},
                                                   {B115200, 115200},
                                                   {B230400, 230400}}};
    for (const Speed& entry : kSpeeds) {
        if (entry.speed == speed) {
            return entry.baud;
        }
    }
    return 0;
}

void make_raw(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        fail("tcgetattr");
    }
    ::cfmakeraw(&settings);
    if (::tcsetattr(fd, TCSANOW, &settings) != 0) {
        fail("tcsetattr");
    }
}

}  // namespace

// The master is made non-blocking, so every write loop handles EAGAIN itself.
PtySimulator::PtySimulator(PtyScript script) : script_(std::move(script)) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Writes wait for room themselves, so that they can give up when the simulator stops.
    if (master_ >= 0 && ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK) != 0) {
        fail("fcntl");
    }
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        fail("posix_openpt");
    }
    std::array<char, 128> name{};
    if (::ptsname_r(master_, name.data(), name.size()) != 0) {
        fail("ptsname_r");
    }
    port_name_ = name.data();
    slave_ = ::open(port_name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) {
        fail("open slave");
    }
    // A fresh terminal echoes and edits lines; the device must see bytes as written.
    make_raw(slave_);
    // run polls the read end of this pipe alongside the master; one byte written to it wakes run
    // so that it can stop.
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        fail("pipe2");
    }
    thread_ = std::thread([this] { run(); });
}

// stopping_ is set first so that run and any write loop end. The byte wakes the poll, which
// otherwise waits without limit. Joining before closing keeps the thread from touching closed
// descriptors.
PtySimulator::~PtySimulator() {
    stopping_ = true;
    const char kByte = 0;
    (void)!::write(wake_[1], &kByte, 1);
    thread_.join();
    ::close(wake_[0]);
    ::close(wake_[1]);
    ::close(slave_);
    ::close(master_);
}

void PtySimulator::set_reply(const std::string& command, std::string reply) {
    std::lock_guard lock(mutex_);
    script_.replies[command] = std::move(reply);
}

void PtySimulator::set_silent(const std::string& command, bool silent) {
    std::lock_guard lock(mutex_);
    if (silent) {
        script_.silent.insert(command);
    } else {
        script_.silent.erase(command);
    }
}

void PtySimulator::set_echo(bool echo) {
    std::lock_guard lock(mutex_);
    script_.echo = echo;
}

// line_end is copied under mutex_ and the write happens outside it, because write_master takes
// mutex_ too.
void PtySimulator::send_line(const std::string& text) {
    std::string line_end;
    {
        std::lock_guard lock(mutex_);
        line_end = script_.line_end;
    }
    write_master(text + line_end);
}

void PtySimulator::send_bytes(const std::string& bytes) {
    write_master(bytes);
}

std::vector<std::string> PtySimulator::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

std::uint32_t PtySimulator::current_baud() const {
    termios settings{};
    // The master reports the slave's settings.
    if (::tcgetattr(master_, &settings) != 0) {
        return 0;
    }
    return baud_of(::cfgetospeed(&settings));
}

// An unpaced line gets a single non-waiting attempt and returns false only if not even its first
// byte fits. Once part of the line is written, the rest is waited for.
bool PtySimulator::offer_line(const std::string& text) {
    std::string line_end;
    bool paced = false;
    {
        std::lock_guard lock(mutex_);
        line_end = script_.line_end;
        paced = script_.paced;
    }
    if (paced) {
        write_master(text + line_end);
        return true;
    }
    std::lock_guard lock(write_mutex_);
    return write_master_locked(text + line_end, false);
}

// Holding write_mutex_ for the whole write keeps replies, send_line and streamed lines from
// interleaving inside each other. A paced script whose rate reads as 0 falls back to unpaced
// writing.
void PtySimulator::write_master(const std::string& bytes) {
    bool paced = false;
    {
        std::lock_guard lock(mutex_);
        paced = script_.paced;
    }
    std::lock_guard lock(write_mutex_);
    if (const std::uint32_t baud = paced ? current_baud() : 0; baud != 0) {
        write_paced(bytes, baud);
        return;
    }
    (void)write_master_locked(bytes, true);
}

// EINTR retries the write, and any other error except EAGAIN gives false. On EAGAIN the loop polls
// for room for at most 50 ms, so stopping_ is rechecked even on a terminal that never drains.
// Unplugging mid-write returns false with only part of the bytes sent.
bool PtySimulator::write_master_locked(const std::string& bytes, bool wait) {
    std::size_t done = 0;
    while (done < bytes.size() && !stopping_) {
        const ssize_t put = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0 && errno != EAGAIN) {
            return false;
        }
        if (done == 0 && !wait) {
            return false;
        }
        // Part of a line is out: the rest must follow, or the device would garble its line.
        pollfd entry{master_, POLLOUT, 0};
        (void)::poll(&entry, 1, 50);
    }
    return done == bytes.size();
}

void PtySimulator::write_paced(const std::string& bytes, std::uint32_t baud) {
    using Clock = std::chrono::steady_clock;
    // Ten bits a byte: at 9600 baud each byte takes 10e9 / 9600 ≈ 1041666 ns. The start waits for
    // the end of the previous paced write, so back-to-back writes queue on the line.
    const auto byte_time = std::chrono::nanoseconds(std::int64_t{10'000'000'000} / baud);
    const auto start = std::max(Clock::now(), line_free_);
    // Byte k is through the line at start + (k + 1) byte times. Whatever is due goes in one
    // write, so a late wake-up catches up instead of stretching the line.
    std::size_t done = 0;
    while (done < bytes.size() && !stopping_) {
        const auto elapsed = Clock::now() - start;
        // Integer division counts the bytes already through: after 2.5 byte times, bytes 0 and 1
        // are due.
        const auto due =
            std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(elapsed / byte_time));
        if (due <= done) {
            // Sleeps until the next byte falls due.
            std::this_thread::sleep_until(start + byte_time * (done + 1));
            continue;
        }
        const ssize_t put = ::write(master_, bytes.data() + done, due - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
        } else if (put < 0 && errno == EAGAIN) {
            // Nobody reads the port: the line stalls, as a real one would.
            pollfd entry{master_, POLLOUT, 0};
            (void)::poll(&entry, 1, 50);
        } else if (!(put < 0 && errno == EINTR)) {
            // Any other write error ends the paced write quietly, with part of the bytes unsent.
            return;
        }
    }
    // A stalled write moves line_free_ to now, so the next paced write starts no earlier than the
    // stall's end.
    line_free_ = std::max<Clock::time_point>(start + byte_time * bytes.size(), Clock::now());
}

// The command is recorded even when the rate does not match and nothing is answered. A silent
// command still gets its echo, only the reply is held back. The output is built under mutex_ and
// written after it is released.
void PtySimulator::handle_command(const std::string& command) {
    std::string output;
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(command);
        if (script_.baud && current_baud() != *script_.baud) {
            return;
        }
        if (script_.echo) {
            output += command + script_.line_end;
        }
        const auto found = script_.replies.find(command);
        if (found != script_.replies.end() && !script_.silent.contains(command)) {
            output += found->second + script_.line_end;
        }
    }
    if (!output.empty()) {
        write_master(output);
    }
}

// pending keeps a partial command across reads. With CRLF endings, the CR ends the command and the
// LF then yields an empty line, which is skipped. A read error other than EINTR or EAGAIN ends the
// thread.
void PtySimulator::run() {
    std::string pending;
    std::array<char, 256> chunk{};
    while (!stopping_) {
        std::array<pollfd, 2> watched{{{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}}};
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (watched[1].revents != 0) {
            return;
        }
        const ssize_t got = ::read(master_, chunk.data(), chunk.size());
        if (got <= 0) {
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            return;
        }
        pending.append(chunk.data(), static_cast<std::size_t>(got));
        // Commands end in CR or LF; the blank lines of a firmware query carry nothing.
        std::size_t end;
        while ((end = pending.find_first_of("\r\n")) != std::string::npos) {
            std::string command = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!command.empty()) {
                handle_command(command);
            }
        }
    }
}

}  // namespace orvex_hardware::testing
