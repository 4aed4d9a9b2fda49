/*
 * Checks that a scan through SerialDeviceBackend opens no port claimed in ConnectingPorts. It also
 * checks that claims of one port nest, and that the port is scanned again once every claim has
 * ended.
 */
#include "hardware/connecting_ports.hpp"
#include "hardware/serial_device_backend.hpp"

#include "support/fake_port.hpp"
#include "support/fake_serial.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace scalvue::hardware {
namespace {

using orvex_hardware::testing::FakeDevice;
using orvex_hardware::testing::FakeEnumerator;
using orvex_hardware::testing::FakeOpener;
using platform::serial::PortInfo;

class ConnectingPortsTest : public ::testing::Test {
  protected:
    // Both enumerated ports answer as fake devices, so a scan tries to open each of them.
    ConnectingPortsTest() {
        for (const char* name : {"COM3", "COM4"}) {
            opener->add_device(name, std::make_shared<FakeDevice>());
        }
    }

    // How often the last scan tried to open `name`.
    std::size_t opened_by_scan(const std::string& name) {
        // Works by difference, because the fake opener keeps every attempt made since the fixture
        // was built.
        const std::size_t before = attempts(name);
        EXPECT_TRUE(backend.detect_devices(connecting));
        return attempts(name) - before;
    }

    std::size_t attempts(const std::string& name) const {
        std::size_t count = 0;
        for (const auto& attempt : opener->attempts()) {
            count += attempt.first == name ? 1 : 0;
        }
        return count;
    }

    std::shared_ptr<FakeEnumerator> enumerator = std::make_shared<FakeEnumerator>(
        std::vector{PortInfo::unknown("COM3"), PortInfo::unknown("COM4")});
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
    SerialDeviceBackend backend{enumerator, opener};
    ConnectingPorts connecting;
};

TEST_F(ConnectingPortsTest, AScanNeverOpensAPortWhileItIsClaimed) {
    {
        auto claim = connecting.claim("COM3");
        EXPECT_EQ(opened_by_scan("COM3"), 0U);
        // With these fakes an unclaimed port is opened seven times per scan.
        EXPECT_EQ(opened_by_scan("COM4"), 7U) << "other ports are scanned as ever";
        {
            // Two claims of one port: it stays claimed until both have ended.
            auto again = connecting.claim("COM3");
        }
        EXPECT_TRUE(connecting.contains("COM3"));
        EXPECT_EQ(opened_by_scan("COM3"), 0U);
    }
    // The outer claim's end frees the port, and the scan then opens it as often as it opened COM4
    // before.
    EXPECT_FALSE(connecting.contains("COM3"));
    EXPECT_EQ(opened_by_scan("COM3"), 7U);
}

}  // namespace
}  // namespace scalvue::hardware
