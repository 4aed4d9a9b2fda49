/*
 * These tests check `detect_devices` against a fake port enumerator and a fake opener that records
 * every (port, baud) attempt. The USB vendor and product id decides whether a port is probed at
 * all. Each probed port is tried at every rate in a fixed order. At each rate the probes run in
 * family order and stop at the first answer, and every answering rate adds its own entry. Busy,
 * silent, garbled or failing ports are dropped without aborting the scan. Only a failure of
 * enumeration itself is returned as the error.
 */
#include "orvex_hardware/discovery.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_serial.hpp"
#include "support/printers.hpp"

namespace {

using namespace orvex_hardware;
using orvex_hardware::testing::FakeDevice;
using orvex_hardware::testing::FakeEnumerator;
using orvex_hardware::testing::FakeOpener;
using platform::serial::PortInfo;

// This is the order in which discovery is expected to try baud rates on each probed port, starting
// at 9600 and ending at 1200.
constexpr std::uint32_t kAllRates[] = {9600, 19200, 2400, 38400, 57600, 115200, 1200};

// The device replies to "v\n" with a "Daskel 3 <version>" line, but only at the given rates.
// Detection reports it as `daskel_v3` carrying that version.
std::shared_ptr<FakeDevice> multiplexer(std::set<std::uint32_t> bauds, std::string version) {
    auto device = std::make_shared<FakeDevice>();
    device->reply("v\n", "Daskel 3 " + version + "\n");
    device->answer_only_at(std::move(bauds));
    return device;
}

// The device replies to "v" plus `line_end` at the given rates only. With "\r" it is detected as
// `rilvane_v3`; with "\n" it is detected as `rilvane_v4`. Both report version "2.10".
std::shared_ptr<FakeDevice> rf_receiver(std::string line_end, std::set<std::uint32_t> bauds) {
    auto device = std::make_shared<FakeDevice>();
    device->reply("v" + line_end, "Tarvimox RF Receiver 2.10" + line_end);
    device->answer_only_at(std::move(bauds));
    return device;
}

// Keeps only the attempts on `name`, in the order the opener recorded them, so the result can be
// compared with `kAllRates` directly.
std::vector<std::uint32_t> rates_tried(const FakeOpener& opener, const std::string& name) {
    std::vector<std::uint32_t> rates;
    for (const auto& [port, baud] : opener.attempts()) {
        if (port == name) {
            rates.push_back(baud);
        }
    }
    return rates;
}

// Ports with ids 0403:6001 and 04D8:000A are never opened. Other USB ids, including other 04D8
// products, are probed at every rate, as are PCI, Bluetooth and unknown ports.
TEST(Discovery, UsbIdentityDecidesWhichPortsAreOpened) {
    FakeEnumerator enumerator({
        PortInfo::usb("ftdi", 0x0403, 0x6001),
        PortInfo::usb("cp210x", 0x10C4, 0xEA60),
        PortInfo::usb("pic", 0x04D8, 0xC246),
        PortInfo::usb("pic0", 0x04D8, 0x0000),
        PortInfo::usb("pic0a", 0x04D8, 0x000A),
        PortInfo::pci("pci"),
        PortInfo::bluetooth("bt"),
        PortInfo::unknown("plain"),
    });
    FakeOpener opener;  // nothing opens: only the attempts matter here
    ASSERT_TRUE(detect_devices(enumerator, opener).value().empty());
    for (const char* never : {"ftdi", "pic0a"}) {
        EXPECT_TRUE(rates_tried(opener, never).empty()) << never;
    }
    for (const char* probed : {"cp210x", "pic", "pic0", "pci", "bt", "plain"}) {
        EXPECT_EQ(rates_tried(opener, probed),
                  std::vector<std::uint32_t>(std::begin(kAllRates), std::end(kAllRates)))
            << probed;
    }
}

// Results follow enumeration order across ports and rate order within a port. Busy and silent
// ports produce no entry.
TEST(Discovery, ResultOrderAndFamilies) {
    FakeEnumerator enumerator({
        PortInfo::unknown("COM5"),
        PortInfo::usb("COM7", 0x10C4, 0xEA60),
        PortInfo::unknown("busy"),
        PortInfo::unknown("COM9"),
        PortInfo::unknown("empty"),
    });
    FakeOpener opener;
    // A device answering at two rates is listed twice, in discovery rate order.
    auto mux = multiplexer({19200, 1200}, "1.4");
    opener.add_device("COM5", mux);
    opener.add_device("COM7", rf_receiver("\r", {115200}));
    opener.add_busy("busy");
    opener.add_device("COM9", rf_receiver("\n", {9600}));
    opener.add_device("empty", std::make_shared<FakeDevice>());

    const auto found = detect_devices(enumerator, opener).value();
    const std::vector<DevicePort> expected = {
        DevicePort::daskel_v3("COM5", SerialBaudRate::B19200, "1.4"),
        DevicePort::daskel_v3("COM5", SerialBaudRate::B1200, "1.4"),
        DevicePort::rilvane_v3("COM7", SerialBaudRate::B115200, "2.10"),
        DevicePort::rilvane_v4("COM9", SerialBaudRate::B9600, "2.10"),
    };
    EXPECT_EQ(found, expected);
    // The busy port was asked at every rate and left out.
    EXPECT_EQ(rates_tried(opener, "busy").size(), 7u);
    // A success at 19200 does not end the scan of that port.
    EXPECT_EQ(rates_tried(opener, "COM5").size(), 7u);
}

// At 9600 the writes are three for the LF multiplexer probe, then three for the CR probe, which
// answers. Each of the other six rates gets no answer, so it runs all three probes at three writes
// each, giving 6 + 6 × 9 = 60 writes in total.
TEST(Discovery, ProbesInFamilyOrderAndStopsAtTheFirstAnswer) {
    FakeEnumerator enumerator({PortInfo::unknown("COM3")});
    FakeOpener opener;
    auto receiver = rf_receiver("\r", {9600});
    opener.add_device("COM3", receiver);
    ASSERT_EQ(detect_devices(enumerator, opener).value().size(), 1u);
    const auto writes = receiver->writes();
    // At 9600: the LF multiplexer probe, then the CR probe that answers; the LF receiver probe
    // never runs there. Other rates run all three probes.
    const std::vector<std::string> kAt9600 = {"\n", "\n", "v\n", "\r", "\r", "v\r"};
    ASSERT_GE(writes.size(), kAt9600.size());
    EXPECT_EQ(std::vector<std::string>(writes.begin(), writes.begin() + 6), kAt9600);
    EXPECT_EQ(writes.size(), 6u + 6u * 9u);
}

// A version string holding a byte that is not UTF-8 and a port whose every read fails with errno 5
// are both just left out. Detection still succeeds, with an empty list.
TEST(Discovery, InvalidVersionAndOtherFailuresAreSwallowed) {
    FakeEnumerator enumerator({PortInfo::unknown("bad"), PortInfo::unknown("gone")});
    FakeOpener opener;
    auto bad = std::make_shared<FakeDevice>();
    bad->reply("v\n", "Tarvimox RF Receiver \xff\n");
    bad->reply("v\r", "Tarvimox RF Receiver \xff\r");
    opener.add_device("bad", bad);
    auto gone = std::make_shared<FakeDevice>();
    gone->fail_all_reads(platform::serial::io_error_from_errno(5));
    opener.add_device("gone", gone);
    EXPECT_TRUE(detect_devices(enumerator, opener).value().empty());
}

// An empty enumeration is a successful empty list rather than an error.
TEST(Discovery, NoPortsIsAnEmptyListAndEnumerationFailureIsTheError) {
    FakeOpener opener;
    EXPECT_TRUE(detect_devices(FakeEnumerator{}, opener).value().empty());

    FakeEnumerator failing;
    const platform::serial::EnumerationError error{platform::serial::SerialPortErrorKind::Unknown,
                                                   "udev unavailable"};
    failing.fail_with(error);
    // The enumerator's error is passed back unchanged.
    EXPECT_EQ(detect_devices(failing, opener).error(), error);
    // No attempts are recorded, so a failed enumeration ends detection before any port is opened.
    EXPECT_TRUE(opener.attempts().empty());
}

}  // namespace
