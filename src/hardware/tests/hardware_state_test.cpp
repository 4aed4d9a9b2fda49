/*
 * Tests the queueing and scanning front of the hardware manager against a fake backend, with no
 * hardware task running. The test reads the receiving end itself, so every message sent stays
 * waiting until queued() takes it. It covers exact-name lookup in the cached list and the claim a
 * queued Connect keeps on its port. It also covers cache replacement only on success, the scan's
 * move to the blocking pool, back-pressure from a full queue through the fair lock, and failure
 * once the receiving end is gone.
 */
#include "hardware/hardware_state.hpp"

#include "hardware/tests/support/app_fixture.hpp"
#include "hardware/tests/support/detached_hardware.hpp"
#include "hardware/tests/support/fake_device_backend.hpp"
#include "platform/runtime/spawn.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace scalvue::hardware {
namespace {

using orvex_hardware::DevicePort;
using orvex_hardware::SerialBaudRate;
using platform::testing::eventually;
using ::testing::ElementsAre;
using testing::FakeDeviceBackend;

const DevicePort kCom3 = DevicePort::rilvane_v4("COM3", SerialBaudRate::B9600, "4.1");
const DevicePort kUsb = DevicePort::rilvane_v3("/dev/ttyUSB0", SerialBaudRate::B2400, "3.0");
// Shares its name with kCom3 but is of another family, so it shows which of two equal names
// connect picks.
const DevicePort kCom3Again = DevicePort::daskel_v3("COM3", SerialBaudRate::B57600, "3.2");

class HardwareStateTest : public scalvue::testing::AppFixture {
  protected:
    // The messages queued so far, in order.
    std::vector<HardwareMessage> queued() {
        // Drains everything waiting without blocking, so the next call returns only what was sent
        // after this one.
        std::vector<HardwareMessage> messages;
        for (;;) {
            auto next = hardware.receiver.try_receive();
            auto* message = std::get_if<HardwareMessage>(&next);
            if (message == nullptr) {
                return messages;
            }
            messages.push_back(std::move(*message));
        }
    }

    void scan(std::vector<DevicePort> ports) {
        backend->set_scan_result(std::move(ports));
        // Goes through the public operation, so the cache is replaced exactly as in the app.
        ASSERT_TRUE(run(query_available_device_ports(*hardware.state)));
    }

    std::shared_ptr<FakeDeviceBackend> backend = std::make_shared<FakeDeviceBackend>();
    testing::DetachedHardware hardware =
        testing::detached_hardware(backend, blocking, app.executor());
};

TEST_F(HardwareStateTest, ConnectSendsTheFirstCachedPortWhoseNameIsExactlyEqual) {
    // Before any scan nothing is known, and nothing is sent.
    EXPECT_TRUE(run(connect(*hardware.state, "COM3")));
    EXPECT_TRUE(queued().empty());

    scan({kUsb, kCom3, kCom3Again});
    // Case, a space before or after, a prefix and the empty string each differ in some byte, so
    // none of them matches.
    for (const char* near_miss : {"com3", "COM3 ", " COM3", "COM", "/dev/ttyusb0", ""}) {
        EXPECT_TRUE(run(connect(*hardware.state, near_miss)));
    }
    EXPECT_TRUE(queued().empty());

    EXPECT_TRUE(run(connect(*hardware.state, "COM3")));
    EXPECT_TRUE(run(connect(*hardware.state, "/dev/ttyUSB0")));
    // "COM3" yields kCom3, the first of the two COM3 entries, and the messages keep the order they
    // were sent in.
    EXPECT_THAT(queued(), ElementsAre(HardwareMessage(hardware_message::Connect{kCom3}),
                                      HardwareMessage(hardware_message::Connect{kUsb})));
}

TEST_F(HardwareStateTest, AQueuedConnectKeepsScansOffItsPortUntilTheTaskHasTakenIt) {
    // A scan between the request and the task's open would hold the port just when the task
    // opens it.
    scan({kCom3, kUsb});
    EXPECT_TRUE(run(connect(*hardware.state, "COM3")));
    scan({kCom3, kUsb});
    // COM3 is passed over while its Connect waits in the queue.
    EXPECT_THAT(run(available_device_ports(*hardware.state)), ElementsAre(kUsb));

    EXPECT_EQ(queued().size(), 1U);  // taken and handled: the claim ends with the message
    scan({kCom3, kUsb});
    EXPECT_THAT(run(available_device_ports(*hardware.state)), ElementsAre(kCom3, kUsb));
}

TEST_F(HardwareStateTest, ScanResultsReplaceTheCacheOnlyOnSuccess) {
    EXPECT_TRUE(run(available_device_ports(*hardware.state)).empty());
    scan({kCom3, kUsb});
    EXPECT_THAT(run(available_device_ports(*hardware.state)), ElementsAre(kCom3, kUsb));

    backend->set_scan_result(platform::err(std::string("Permission denied")));
    const auto failed = run(query_available_device_ports(*hardware.state));
    ASSERT_FALSE(failed);
    // The fixed prefix goes in front of the backend's own text, and the cache keeps the last good
    // result.
    EXPECT_EQ(failed.error(), "Failed to get available device ports: Permission denied");
    EXPECT_THAT(run(available_device_ports(*hardware.state)), ElementsAre(kCom3, kUsb));

    // An empty result that succeeds still replaces the cache.
    scan({});
    EXPECT_TRUE(run(available_device_ports(*hardware.state)).empty());
}

TEST_F(HardwareStateTest, TheScanRunsOnTheBlockingPoolNotOnTheCallersThread) {
    std::thread::id caller;
    backend->set_scan_result(std::vector{kCom3});
    run([&]() -> asio::awaitable<void> {
        caller = std::this_thread::get_id();
        (void)co_await query_available_device_ports(*hardware.state);
    }());
    ASSERT_EQ(backend->scan_threads().size(), 1U);
    // The fake backend records the thread of each scan, and the one scan ran away from the caller.
    EXPECT_NE(backend->scan_threads()[0], caller);
}

TEST_F(HardwareStateTest, AFullQueueHoldsTheSenderAndAScanThatAsksMeanwhile) {
    for (std::size_t i = 0; i < kHardwareQueueCapacity; ++i) {
        // Sixteen disconnects fill the queue to kHardwareQueueCapacity, with no task to take them.
        ASSERT_TRUE(run(disconnect(*hardware.state)));
    }
    // Named, so that the closures outlive the coroutines that use their captures.
    const auto send_one_more = [&]() -> asio::awaitable<void> {
        EXPECT_TRUE(co_await autoconfigure(*hardware.state));
    };
    const auto scan_ports = [&]() -> asio::awaitable<void> {
        (void)co_await query_available_device_ports(*hardware.state);
    };
    const auto waiting = platform::runtime::spawn(app.executor(), send_one_more());
    // The scan asks for the write lock while the sender holds its read guard.
    ASSERT_TRUE(eventually([&] { return !hardware.state->try_write(); }));
    const auto scanning = platform::runtime::spawn(app.executor(), scan_ports());
    // Once the scan waits for the write lock, the fair lock grants no further read.
    ASSERT_TRUE(eventually([&] { return !hardware.state->try_read(); }));
    EXPECT_FALSE(waiting.is_finished());
    // The scan has not started yet, because it is still waiting for the write lock.
    EXPECT_EQ(backend->scan_count(), 0U);

    // Taking one message makes room: the send completes, then the scan runs.
    ASSERT_TRUE(std::holds_alternative<HardwareMessage>(hardware.receiver.try_receive()));
    ASSERT_TRUE(eventually([&] { return waiting.is_finished() && scanning.is_finished(); }));
    EXPECT_EQ(backend->scan_count(), 1U);
    const auto rest = queued();
    // Fifteen disconnects are left, and the autoconfigure that waited comes last, which makes
    // sixteen again.
    ASSERT_EQ(rest.size(), kHardwareQueueCapacity);
    EXPECT_TRUE(std::holds_alternative<hardware_message::Autoconfigure>(rest.back()));
}

TEST_F(HardwareStateTest, SendsFailWithChannelClosedOnceTheTaskIsGone) {
    scan({kCom3});
    { auto gone = std::move(hardware.receiver); }
    // Dropping the receiver closed the queue, so each send now fails and hands its message back in
    // the error.
    const auto connected = run(connect_port(*hardware.state, kCom3));
    ASSERT_FALSE(connected);
    EXPECT_EQ(connected.error().text(), "channel closed");
    EXPECT_TRUE(std::holds_alternative<hardware_message::Connect>(connected.error().item));
    // COM3 is cached, so the lookup finds a port and the send is what fails.
    const auto by_name = run(connect(*hardware.state, "COM3"));
    ASSERT_FALSE(by_name);
    EXPECT_EQ(by_name.error().text(), "channel closed");
    const auto disconnected = run(disconnect(*hardware.state));
    ASSERT_FALSE(disconnected);
    EXPECT_EQ(disconnected.error().text(), "channel closed");
    const auto configured = run(autoconfigure(*hardware.state));
    ASSERT_FALSE(configured);
    EXPECT_EQ(configured.error().text(), "channel closed");
    // A name that is not cached sends nothing, so it cannot fail.
    EXPECT_TRUE(run(connect(*hardware.state, "COM9")));
}

}  // namespace
}  // namespace scalvue::hardware
