/*
 * Runs the termios serial port against a pseudo-terminal. The test keeps the master end, opens the
 * slave through TermiosOpener, and checks from the master side the line settings the open applied.
 * It also checks that reads time out and report hang-ups, that writes reach the other end after
 * drain, and that an open port turns away a second open until it is closed. Finally it checks
 * which errors refuse a bad rate, a missing path or a non-terminal.
 */
#include "platform/serial/termios_port.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>

namespace {

using namespace platform::serial;

// The master side of a pseudo-terminal; the port under test opens its slave.
class Pty {
  public:
    Pty() {
        // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling
        // terminal; grantpt and unlockpt must succeed before the slave can be opened.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(master_, 0);
        EXPECT_EQ(::grantpt(master_), 0);
        EXPECT_EQ(::unlockpt(master_), 0);
        std::array<char, 128> name{};
        EXPECT_EQ(::ptsname_r(master_, name.data(), name.size()), 0);
        slave_name_ = name.data();
    }
    ~Pty() { close_master(); }

    const std::string& slave_name() const { return slave_name_; }
    termios settings() const {
        termios result{};
        // The port's settings are read back through the master end.
        EXPECT_EQ(::tcgetattr(master_, &result), 0);
        return result;
    }
    // Bytes written to the master arrive as input at the port.
    void write(const std::string& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Waits generously for n bytes written by the port.
    std::string read(std::size_t n) {
        std::string result;
        while (result.size() < n) {
            pollfd entry{master_, POLLIN, 0};
            // Each wait gives up after five seconds of silence, and an error or end of file also
            // stops the loop, so a missing byte gives a short string that fails the comparison
            // instead of a hung test.
            if (::poll(&entry, 1, 5000) <= 0) {
                break;
            }
            std::array<char, 64> chunk{};
            const ssize_t got = ::read(master_, chunk.data(), chunk.size());
            if (got <= 0) {
                break;
            }
            result.append(chunk.data(), static_cast<std::size_t>(got));
        }
        return result;
    }
    void close_master() {
        if (master_ >= 0) {
            ::close(master_);
            // Setting -1 makes the destructor's later call do nothing after an early close_master.
            master_ = -1;
        }
    }

  private:
    int master_ = -1;
    std::string slave_name_;
};

std::unique_ptr<Port> open_ok(const std::string& name, std::uint32_t baud) {
    auto port = TermiosOpener{}.open(name, baud);
    EXPECT_TRUE(port.has_value()) << (port ? "" : debug_form(port.error()));
    // On failure the expectation has already recorded the error text; the null return lets the
    // caller stop with ASSERT_TRUE.
    return port ? std::move(*port) : nullptr;
}

std::span<const std::uint8_t> bytes(std::string_view text) {
    // A view of the same bytes, not a copy, so `text` must outlive the span.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Looks without waiting, over and over, until `expected` has arrived whole (the pty hands bytes
// over a moment after they were written) or a generous deadline passes.
bool eventually_arrived(Port& port, std::span<std::uint8_t> into, const std::string& expected) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Stops once at least as many bytes as expected have come; extra bytes in the last look make
    // the comparison fail.
    while (got.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
        auto arrived = port.read_arrived(into);
        if (!arrived) {
            // An error ends the wait at once instead of retrying until the deadline.
            return false;
        }
        got.append(into.begin(), into.begin() + static_cast<std::ptrdiff_t>(*arrived));
    }
    return got == expected;
}

TEST(TermiosPort, OpensRawAtTheRateWithoutFlowControl) {
    Pty pty;
    auto port = open_ok(pty.slave_name(), 19200);
    ASSERT_TRUE(port);
    const termios settings = pty.settings();
    EXPECT_EQ(::cfgetospeed(&settings), static_cast<speed_t>(B19200));
    EXPECT_EQ(::cfgetispeed(&settings), static_cast<speed_t>(B19200));
    // Clear CSTOPB means one stop bit, clear CRTSCTS and IXON/IXOFF mean no hardware or software
    // flow control, and clear ICANON and ECHO mean no line editing or echo.
    EXPECT_EQ(settings.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(settings.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);
}

TEST(TermiosPort, ReadsTimeOutWritesArriveAndDrainReturns) {
    Pty pty;
    auto port = open_ok(pty.slave_name(), 9600);
    ASSERT_TRUE(port);
    std::array<std::uint8_t, 16> into{};
    // With nothing written, a waiting read must come back as a timeout, not block.
    const auto nothing = port->read(into);
    ASSERT_FALSE(nothing.has_value());
    EXPECT_EQ(nothing.error().kind, IoErrorKind::TimedOut);

    std::array<std::uint8_t, 16> arrived{};
    EXPECT_EQ(port->read_arrived(arrived).value(), 0u) << "nothing has arrived";

    pty.write("hello\r\n");
    std::string received;
    // With only a sink given, read_all collects until a read times out; the carriage return comes
    // through unchanged.
    ASSERT_TRUE(port->read_all([&](std::span<const std::uint8_t> chunk) {
                        received.append(chunk.begin(), chunk.end());
                    })
                    .has_value());
    EXPECT_EQ(received, "hello\r\n");

    pty.write("more");
    ASSERT_TRUE(eventually_arrived(*port, arrived, "more"));

    ASSERT_TRUE(port->write_all(bytes("v\r")).has_value());
    ASSERT_TRUE(port->drain().has_value());
    // After write_all and drain, the master reads exactly the two bytes written.
    EXPECT_EQ(pty.read(2), "v\r");
}

TEST(TermiosPort, IsExclusiveUntilClosed) {
    Pty pty;
    {
        auto first = open_ok(pty.slave_name(), 9600);
        ASSERT_TRUE(first);
        const auto second = TermiosOpener{}.open(pty.slave_name(), 9600);
        ASSERT_FALSE(second.has_value());
        EXPECT_EQ(second.error().kind, SerialPortErrorKind::Io);
        // The first port is still open in this block, so the same device refuses a second open as
        // busy.
        EXPECT_EQ(second.error().io_kind, IoErrorKind::ResourceBusy);
    }
    // Closing gives the port up completely, the terminal's exclusive mode included.
    const int plain = ::open(pty.slave_name().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(plain, 0);
    ::close(plain);
    // Reopening at another rate after the close must work too.
    EXPECT_TRUE(open_ok(pty.slave_name(), 115200));
}

TEST(TermiosPort, AHungUpLineGivesAnErrorNotATimeOut) {
    Pty pty;
    auto port = open_ok(pty.slave_name(), 9600);
    ASSERT_TRUE(port);
    // Closing the master hangs up the line the port sees.
    pty.close_master();
    const auto result = port->read_all([](std::span<const std::uint8_t>) {});
    ASSERT_FALSE(result.has_value());
    // read_all and then read_arrived must each report the hang-up as an error of another kind, not
    // as silence.
    EXPECT_NE(result.error().kind, IoErrorKind::TimedOut);
    std::array<std::uint8_t, 16> into{};
    const auto arrived = port->read_arrived(into);
    ASSERT_FALSE(arrived.has_value());
    EXPECT_NE(arrived.error().kind, IoErrorKind::TimedOut);
}

TEST(TermiosOpener, RefusesWhatIsNoSerialPort) {
    Pty pty;
    const auto rate = TermiosOpener{}.open(pty.slave_name(), 12345);
    ASSERT_FALSE(rate.has_value());
    // The pty is a real terminal, yet 12345 is refused as invalid input.
    EXPECT_EQ(rate.error().kind, SerialPortErrorKind::InvalidInput);

    const auto missing = TermiosOpener{}.open("/dev/does-not-exist-scalvue", 9600);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, SerialPortErrorKind::NoDevice);

    const auto not_a_tty = TermiosOpener{}.open("/dev/null", 9600);
    ASSERT_FALSE(not_a_tty.has_value());
    // /dev/null exists but is not a terminal: invalid input, unlike the missing path's NoDevice.
    EXPECT_EQ(not_a_tty.error().kind, SerialPortErrorKind::InvalidInput);
}

}  // namespace
