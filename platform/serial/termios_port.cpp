#include "platform/serial/termios_port.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <optional>
#include <utility>

#include "platform/serial/output_drain.hpp"

namespace platform::serial {

namespace {

constexpr int kTimeoutMs = static_cast<int>(kPortTimeout.count());

IoError timed_out() {
    return IoError{IoErrorKind::TimedOut, "Operation timed out"};
}

std::optional<speed_t> speed_of(std::uint32_t baud) {
    struct Speed {
        std::uint32_t baud;
        speed_t speed;
    };
    static constexpr std::array<Speed, 19> kSpeeds{{
        {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
        {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
        {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
        {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800},
    }};
    for (const Speed& entry : kSpeeds) {
        if (entry.baud == baud) {
            return entry.speed;
        }
    }
    return std::nullopt;
}

OpenError open_error_from_errno(int code) {
    const IoError io = io_error_from_errno(code);
    if (code == ENOENT || code == ENODEV || code == ENXIO) {
        return OpenError{SerialPortErrorKind::NoDevice, io.message, io.kind};
    }
    return OpenError{SerialPortErrorKind::Io, io.message, io.kind};
}

// Waits until the descriptor is ready for events or the deadline has passed. Returns the
// revents, 0 on time-out.
Result<short, IoError> wait_until(int fd, short events,
                                  std::chrono::steady_clock::time_point deadline) {
    pollfd entry{fd, events, 0};
    while (true) {
        // Rounded up: a wait cut short by truncation would end the time-out early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int timeout_ms = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        const int ready = ::poll(&entry, 1, timeout_ms);
        if (ready >= 0) {
            return ready == 0 ? short{0} : entry.revents;
        }
        if (errno != EINTR) {
            return err(io_error_from_errno(errno));
        }
    }
}

Result<short, IoError> wait_for(int fd, short events) {
    return wait_until(fd, events, std::chrono::steady_clock::now() + kPortTimeout);
}

class TermiosPort final : public Port {
  public:
    explicit TermiosPort(int fd) : fd_(fd) {}
    ~TermiosPort() override {
        // Exclusivity on a pty slave outlives the descriptor while the master stays open.
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }

    Result<std::size_t, IoError> read(std::span<std::uint8_t> into) override {
        // One time-out for the whole read, however often a wake-up turns out to be empty.
        auto got = read_by(into, std::chrono::steady_clock::now() + kPortTimeout);
        if (!got) {
            return err(std::move(got).error());
        }
        if (!*got) {
            return err(timed_out());
        }
        return **got;
    }

    Result<std::size_t, IoError> read_arrived(std::span<std::uint8_t> into) override {
        auto got = read_by(into, std::chrono::steady_clock::now());
        if (!got) {
            return err(std::move(got).error());
        }
        return got->value_or(0);
    }

    Result<void, IoError> write_all(std::span<const std::uint8_t> bytes) override {
        while (!bytes.empty()) {
            const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
            if (put > 0) {
                bytes = bytes.subspan(static_cast<std::size_t>(put));
                continue;
            }
            if (put == 0) {
                // Nothing taken although bytes were offered: waiting again would spin for ever.
                return err(IoError{IoErrorKind::WriteZero, "failed to write whole buffer"});
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN) {
                return err(io_error_from_errno(errno));
            }
            auto ready = wait_for(fd_, POLLOUT);
            if (!ready) {
                return err(std::move(ready).error());
            }
            if (*ready == 0) {
                return err(timed_out());
            }
        }
        return {};
    }

    Result<void, IoError> drain() override {
        // The driver's queue first, with a stall bound; tcdrain then only waits for the last
        // bytes in the transmitter, which it does within their time on the line.
        auto emptied = wait_for_empty_output([this]() -> Result<std::size_t, IoError> {
            int queued = 0;
            if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) {
                return err(io_error_from_errno(errno));
            }
            return static_cast<std::size_t>(queued > 0 ? queued : 0);
        });
        if (!emptied) {
            return emptied;
        }
        while (::tcdrain(fd_) != 0) {
            if (errno != EINTR) {
                return err(io_error_from_errno(errno));
            }
        }
        return {};
    }

  private:
    // What is there once the descriptor turns readable, at the latest by `deadline`; nothing
    // when it has not by then.
    Result<std::optional<std::size_t>, IoError> read_by(
        std::span<std::uint8_t> into, std::chrono::steady_clock::time_point deadline) {
        if (into.empty()) {
            return std::optional<std::size_t>(0);
        }
        while (true) {
            auto ready = wait_until(fd_, POLLIN, deadline);
            if (!ready) {
                return err(std::move(ready).error());
            }
            if (*ready == 0) {
                return std::optional<std::size_t>();
            }
            if ((*ready & POLLNVAL) != 0) {
                return err(io_error_from_errno(EBADF));
            }
            const ssize_t got = ::read(fd_, into.data(), into.size());
            if (got > 0) {
                return std::optional<std::size_t>(static_cast<std::size_t>(got));
            }
            if (got == 0) {
                // Readable yet nothing to read: the line was hung up.
                return err(IoError{IoErrorKind::UnexpectedEof, "Serial port was closed"});
            }
            if (errno != EAGAIN && errno != EINTR) {
                return err(io_error_from_errno(errno));
            }
            // A descriptor that keeps reporting ready with nothing to read must not spin.
            if (std::chrono::steady_clock::now() >= deadline) {
                return std::optional<std::size_t>();
            }
        }
    }

    int fd_;
};

// Raw 8N1 at the given speed, no flow control, reads that never wait in the driver.
bool configure(int fd, speed_t speed) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
        return false;
    }
    ::cfmakeraw(&settings);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    settings.c_cflag |= CS8 | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    if (::cfsetispeed(&settings, speed) != 0 || ::cfsetospeed(&settings, speed) != 0) {
        return false;
    }
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

// DTR and RTS off. Pseudo-terminals have no modem lines and refuse with ENOTTY or EINVAL.
bool deassert_modem_lines(int fd) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    return ::ioctl(fd, TIOCMBIC, &lines) == 0 || errno == ENOTTY || errno == EINVAL;
}

}  // namespace

Result<std::unique_ptr<Port>, OpenError> TermiosOpener::open(const std::string& name,
                                                             std::uint32_t baud) const {
    const std::optional<speed_t> speed = speed_of(baud);
    if (!speed) {
        return err(OpenError{SerialPortErrorKind::InvalidInput,
                             "Unsupported baud rate " + std::to_string(baud)});
    }
    const int fd = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return err(open_error_from_errno(errno));
    }
    // The lock keeps out every other opener, root included and this process included; the
    // terminal's own exclusive mode keeps out openers that do not take the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK) {
            return err(OpenError{SerialPortErrorKind::Io, "Serial port is already in use",
                                 IoErrorKind::ResourceBusy});
        }
        return err(open_error_from_errno(code));
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        const int code = errno;
        ::close(fd);
        if (code == ENOTTY) {
            return err(OpenError{SerialPortErrorKind::InvalidInput, "Not a serial port"});
        }
        return err(open_error_from_errno(code));
    }
    auto port = std::make_unique<TermiosPort>(fd);
    if (!configure(fd, *speed) || !deassert_modem_lines(fd)) {
        return err(open_error_from_errno(errno));
    }
    return std::unique_ptr<Port>(std::move(port));
}

}  // namespace platform::serial
