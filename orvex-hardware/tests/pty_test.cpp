// The link and discovery over real pseudo-terminals, through our termios port.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "orvex_hardware/discovery.hpp"
#include "orvex_hardware/link.hpp"
#include "platform/serial/termios_port.hpp"
#include "platform/testing/eventually.hpp"
#include "support/fake_serial.hpp"
#include "support/printers.hpp"
#include "support/pty_simulator.hpp"

namespace {

using namespace orvex_hardware;
using orvex_hardware::testing::FakeEnumerator;
using orvex_hardware::testing::PtyScript;
using orvex_hardware::testing::PtySimulator;
using platform::serial::PortInfo;
using platform::serial::TermiosOpener;
using platform::testing::eventually;

PtyScript rf_receiver_at(std::uint32_t baud) {
    PtyScript script;
    script.replies["v"] = "Tarvimox RF Receiver 2.10";
    script.replies["e"] = "Echo Mode = on.";
    script.baud = baud;
    return script;
}

std::unique_ptr<platform::serial::Port> open(const std::string& name, std::uint32_t baud) {
    auto port = TermiosOpener{}.open(name, baud);
    if (!port) {
        ADD_FAILURE() << "open " << name << ": " << platform::serial::debug_form(port.error());
        return nullptr;
    }
    return std::move(*port);
}

TEST(PtyLink, ReadsTheFirmwareVersionAt19200) {
    PtySimulator device(rf_receiver_at(19200));
    auto port = open(device.port_name(), 19200);
    ASSERT_TRUE(port);
    EXPECT_EQ(device.current_baud(), 19200u);
    ReceiveBuffer buffer;
    EXPECT_EQ(query_firmware_version(*port, buffer, kLf, kRfReceiverBanner).value(), "2.10");
    EXPECT_EQ(device.commands(), std::vector<std::string>{"v"});
}

TEST(PtyLink, AtAnotherRateTheDeviceStaysSilent) {
    PtySimulator device(rf_receiver_at(19200));
    auto port = open(device.port_name(), 9600);
    ASSERT_TRUE(port);
    ReceiveBuffer buffer;
    const auto result = query_firmware_version(*port, buffer, kLf, kRfReceiverBanner);
    const SerialError timeout = IoError{IoErrorKind::TimedOut, std::string(kQueryTimeoutMessage)};
    EXPECT_EQ(result.error(), timeout);
}

TEST(PtyLink, EchoesAndUnsolicitedLinesAheadOfTheAnswer) {
    PtyScript script = rf_receiver_at(9600);
    script.echo = true;
    script.line_end = "\r\n";
    PtySimulator device(script);
    auto port = open(device.port_name(), 9600);
    ASSERT_TRUE(port);
    device.send_line("1.500 3");
    ReceiveBuffer buffer;
    auto parse = [](std::string_view line) -> ParseResult<std::string> {
        if (!line.starts_with("Echo Mode = ")) {
            return std::optional<std::string>{};
        }
        return std::optional<std::string>{std::string(line.substr(12))};
    };
    EXPECT_EQ(query(*port, buffer, "e\n", kLf, parse).value(), "on.");
}

TEST(PtyLink, APortThatVanishesGivesAnErrorNotAHang) {
    auto device = std::make_unique<PtySimulator>(rf_receiver_at(9600));
    auto port = open(device->port_name(), 9600);
    ASSERT_TRUE(port);
    device.reset();
    ReceiveBuffer buffer;
    const auto read = read_available(*port, buffer);
    ASSERT_FALSE(read.has_value());
    EXPECT_NE(read.error().kind, IoErrorKind::TimedOut);
}

TEST(PtyDiscovery, FindsTheDeviceAndSkipsAPortHeldOpen) {
    PtySimulator free_device(rf_receiver_at(19200));
    PtySimulator held_device(rf_receiver_at(9600));
    auto held = open(held_device.port_name(), 9600);
    ASSERT_TRUE(held);
    FakeEnumerator enumerator(
        {PortInfo::unknown(held_device.port_name()), PortInfo::unknown(free_device.port_name())});
    const auto found = detect_devices(enumerator, TermiosOpener{}).value();
    // It ends its lines in LF, so the CR probe finds no line and the LF probe names it.
    const std::vector<DevicePort> expected = {
        DevicePort::rilvane_v4(free_device.port_name(), SerialBaudRate::B19200, "2.10")};
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(held_device.commands().empty());
}

// A device whose port nobody reads fills the terminal, and the rest of its line waits for a reader
// for as long as it takes. Pulling the plug must end that wait, or the device could never stop.
TEST(PtySimulatorUnplug, EndsALineThatWaitsForAReader) {
    PtySimulator device(PtyScript{});
    // Opened, never read: it shows when the line has begun to arrive.
    const int watcher = ::open(device.port_name().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(watcher, 0);
    // Far more than a terminal holds: once it has begun, the rest waits for room.
    std::thread sender([&device] { device.send_line(std::string(1 << 20, '7')); });
    EXPECT_TRUE(eventually([watcher] {
        int waiting = 0;
        return ::ioctl(watcher, FIONREAD, &waiting) == 0 && waiting > 0;
    }));
    device.unplug();
    sender.join();
    ::close(watcher);
}

}  // namespace
