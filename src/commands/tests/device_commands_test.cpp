// The hardware commands only queue a request for the hardware task, whose queue the test holds.

#include "hardware_fixture.hpp"

#include "hardware/tests/support/log_capture.hpp"

#include <chrono>

namespace scalvue::commands::tests {
namespace {

using hardware::HardwareMessage;
using orvex_hardware::DevicePort;
using orvex_hardware::SerialBaudRate;
namespace message = hardware::hardware_message;

// The two ports differ in kind, baud rate and firmware, so picking the wrong cached entry would
// fail the equality checks below.
const DevicePort kUsb0 = DevicePort::rilvane_v4("/dev/ttyUSB0", SerialBaudRate::B115200, "4.1");
const DevicePort kUsb1 = DevicePort::daskel_v3("/dev/ttyUSB1", SerialBaudRate::B9600, "3.0");

class DeviceCommands : public HardwareFixture {
  protected:
    // Both ports go into the hardware state's cached available_ports, and the fixture keeps the
    // queue's receiving end so each test can read what a command sent.
    DeviceCommands() { manage_hardware({kUsb0, kUsb1}); }
};

TEST_F(DeviceCommands, ConnectQueuesTheCachedPortOfThatExactName) {
    // Connecting to the second cached name queues that port's full DevicePort, so the lookup must
    // match by name and not just take the first entry.
    EXPECT_TRUE(invoke("connect_to_port", {{"port", "/dev/ttyUSB1"}}).ok);
    EXPECT_EQ(queued(), (std::vector<HardwareMessage>{message::Connect{kUsb1}}));
}

TEST_F(DeviceCommands, ConnectToANameNotCachedQueuesNothing) {
    // Each name differs from a cached one only by case or a trailing space, is absent from the
    // cache, or is empty. An unmatched name is not an error: the reply is ok with a JSON null,
    // nothing is queued and no event reaches the page.
    for (const char* name : {"/dev/ttyUSB2", "/DEV/TTYUSB0", "/dev/ttyusb0", "/dev/ttyUSB0 ", ""}) {
        const auto reply = invoke("connect_to_port", {{"port", name}});
        EXPECT_TRUE(reply.ok) << name;
        EXPECT_EQ(reply.json, "null");
    }
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(page->events().empty());
}

TEST_F(DeviceCommands, DisconnectAndAutoconfigureAreQueuedInOrder) {
    EXPECT_TRUE(invoke("autoconfigure_device").ok);
    EXPECT_TRUE(invoke("disconnect_from_port").ok);
    // The queue keeps the order of the calls: autoconfigure first, disconnect second.
    EXPECT_EQ(queued(),
              (std::vector<HardwareMessage>{message::Autoconfigure{}, message::Disconnect{}}));
}

TEST_F(DeviceCommands, ClosedQueueIsEachCommandsError) {
    // Dropping the receiver closes the channel, so every send fails and each command rejects with
    // a text naming its own operation.
    queue.reset();
    EXPECT_EQ(invoke("connect_to_port", {{"port", "/dev/ttyUSB0"}}).json,
              rejection("Failed to send connect command: channel closed"));
    EXPECT_EQ(invoke("disconnect_from_port").json,
              rejection("Failed to send disconnect command: channel closed"));
    EXPECT_EQ(invoke("autoconfigure_device").json,
              rejection("Failed to send autoconfigure command: channel closed"));
}

TEST_F(DeviceCommands, FullQueueMakesTheCommandWaitForRoom) {
    // This fills the queue to exactly its capacity. ASSERT stops the test at once if any of these
    // sends is refused.
    for (std::size_t i = 0; i < hardware::kHardwareQueueCapacity; ++i) {
        ASSERT_TRUE(invoke("disconnect_from_port").ok);
    }
    // Unlike invoke, start begins the call without waiting for its answer, so the test can watch
    // it block.
    const auto waiting = start("connect_to_port", {{"port", "/dev/ttyUSB0"}});
    // Only a failure can be seen here: a reply while the queue is full would be one.
    EXPECT_FALSE(page->wait_for_settle(waiting, std::chrono::milliseconds(200)).has_value());

    // Taking one message frees one slot. The holds_alternative check makes sure a real message
    // came out, rather than some other result of try_receive.
    ASSERT_TRUE(std::holds_alternative<HardwareMessage>(queue->try_receive()));
    EXPECT_TRUE(await_settle(waiting).ok);
    const auto rest = queued();
    // After one removal and one addition the queue is full again: capacity minus one disconnects,
    // then the connect at the back.
    ASSERT_EQ(rest.size(), hardware::kHardwareQueueCapacity);
    EXPECT_EQ(rest.back(), HardwareMessage(message::Connect{kUsb0}));
}

// The poll and its stop, through channels the fake page opened.
class PortPoll : public HardwareFixture {
  protected:
    PortPoll() {
        // The tasks registry gives poll_available_ports and stop_task somewhere to record the
        // running poll. No ports are cached, so the poll's first refresh is empty.
        manage_tasks();
        manage_hardware();
    }
};

TEST_F(PortPoll, SendsTheCachedListThenEachScanUntilStopped) {
    // Every scan from now on finds kUsb0 alone.
    backend->set_scan_result(std::vector<DevicePort>{kUsb0});
    // Each "__CHANNEL__:n" string names a page channel: refreshes go to 5 and errors to 6.
    const auto poll = start("poll_available_ports",
                            {{"onRefresh", "__CHANNEL__:5"}, {"onError", "__CHANNEL__:6"}});
    // The test waits for two refreshes: the cached list, then the first scan.
    ASSERT_TRUE(page->wait_for_channel_messages(5, 2));

    // The poll is stopped by the id of its refresh channel, and the stop itself answers with null.
    const auto stop = invoke("stop_task", {{"id", 5}});
    EXPECT_TRUE(stop.ok);
    EXPECT_EQ(stop.json, "null");
    // The poll's own call settles only once it has been stopped, and it too answers ok with null.
    const auto stopped = await_settle(poll);
    EXPECT_TRUE(stopped.ok);
    EXPECT_EQ(stopped.json, "null");

    const auto refreshes = page->channel_messages_on(5);
    EXPECT_EQ(refreshes[0], "[]");
    EXPECT_EQ(
        refreshes[1],
        R"([{"type":"rilvaneV4","comPort":"/dev/ttyUSB0","baudRate":"b115200","fwVersion":"4.1"}])");
    EXPECT_TRUE(page->channel_messages_on(6).empty());

    // The scan filled the cache, so a connect by that name is queued now.
    EXPECT_TRUE(invoke("connect_to_port", {{"port", "/dev/ttyUSB0"}}).ok);
    EXPECT_EQ(queued(), (std::vector<HardwareMessage>{message::Connect{kUsb0}}));
}

TEST_F(PortPoll, FailedScanGoesToTheErrorChannel) {
    const scalvue::testing::LogCapture log;
    // Every scan now fails with this backend message.
    backend->set_scan_result(platform::err(std::string("no serial ports")));
    const auto poll = start("poll_available_ports",
                            {{"onRefresh", "__CHANNEL__:7"}, {"onError", "__CHANNEL__:8"}});
    // One error message on channel 8 is enough. Stopping still uses the refresh channel's id, 7.
    ASSERT_TRUE(page->wait_for_channel_messages(8, 1));
    EXPECT_TRUE(invoke("stop_task", {{"id", 7}}).ok);
    EXPECT_TRUE(await_settle(poll).ok);
    // The cached empty list is sent even though the scan fails.
    EXPECT_EQ(page->channel_messages_on(7)[0], "[]");
    // The error channel carries a JSON string that prefixes the backend's message with the
    // command's own text.
    EXPECT_EQ(page->channel_messages_on(8)[0],
              R"("Failed to get available device ports: no serial ports")");
    const auto lines = log.lines();
    // At least two lines are expected, because the poll may scan and log again before the stop
    // takes effect.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "INFO poll_available_ports: Querying device ports");
    EXPECT_EQ(lines[1],
              "WARN poll_available_ports: Error querying ports: Failed to get available device "
              "ports: no serial ports");
}

TEST_F(PortPoll, StopWithoutARunningPollChangesNothing) {
    // Stopping an id with no running poll answers null, and it answers the same when repeated.
    EXPECT_EQ(invoke("stop_task", {{"id", 42}}).json, "null");
    EXPECT_EQ(invoke("stop_task", {{"id", 42}}).json, "null");
}

}  // namespace
}  // namespace scalvue::commands::tests
