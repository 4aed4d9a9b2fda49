/*
 * Drives `run_port_poll` against a fake device backend and a fake page that records channel
 * messages. Each test starts a poll on the app executor with its own sleep period and steers the
 * backend, by holding or releasing scans and queuing results. It steers the page by making sends
 * fail, and the registry by calling `stop`. It then waits with `eventually` for the poll to finish
 * and checks the messages in order as "<id> <json>".
 */
#include "tasks/port_poll.hpp"

#include "hardware/tests/support/app_fixture.hpp"
#include "hardware/tests/support/detached_hardware.hpp"
#include "hardware/tests/support/fake_device_backend.hpp"
#include "hardware/tests/support/log_capture.hpp"
#include "platform/runtime/spawn.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

namespace scalvue::tasks {
namespace {

using namespace std::chrono_literals;
using hardware::testing::FakeDeviceBackend;
using hardware::testing::ScanResult;
using orvex_hardware::DevicePort;
using orvex_hardware::SerialBaudRate;
using platform::shell::MessageChannel;
using platform::testing::eventually;
using ::testing::Contains;
using ::testing::ElementsAre;

constexpr std::uint32_t kRefresh = 11;
constexpr std::uint32_t kError = 12;

const DevicePort kPortA = DevicePort::rilvane_v4("COM3", SerialBaudRate::B9600, "2.10");
const DevicePort kPortB = DevicePort::daskel_v3("/dev/ttyUSB0", SerialBaudRate::B19200, "3.1");

class PortPollTest : public scalvue::testing::AppFixture {
  protected:
    MessageChannel channel(std::uint32_t id) {
        // A channel is bound from the "__CHANNEL__:<id>" form; the result is dereferenced without
        // a check.
        return *MessageChannel::bind(nlohmann::json("__CHANNEL__:" + std::to_string(id)), app);
    }

    platform::runtime::TaskHandle start_poll(std::chrono::steady_clock::duration period,
                                             std::uint32_t refresh = kRefresh,
                                             std::uint32_t error = kError) {
        return platform::runtime::spawn(
            app.executor(), run_port_poll(tasks, *hardware.state, channel(refresh), channel(error),
                                          platform::log::Span("poll_available_ports"), period));
    }

    // "<id> <json>" for each channel message, in order.
    std::vector<std::string> messages() const {
        std::vector<std::string> result;
        for (const auto& message : page->channel_messages()) {
            result.push_back(std::to_string(message.id) + " " + message.json);
        }
        return result;
    }

    void expect_poll_ends_when_the_page_goes_during_the_first_scan() {
        // The scan is held, so the page can be failed after the cached list went out but before
        // the first scan's message. The one-hour period would keep a poll that slept from ending
        // within `eventually`.
        backend->hold_scans();
        const auto poll = start_poll(1h);
        ASSERT_TRUE(eventually([&] { return backend->scan_count() == 1; }));
        page->fail_with("page gone");
        backend->release_scans();
        EXPECT_TRUE(ended(poll)) << "a poll with nobody to send to goes on";
        // Exactly one scan: the poll neither retried nor scanned again after the failed send.
        EXPECT_EQ(backend->scan_count(), 1U);
    }

    static bool ended(const platform::runtime::TaskHandle& poll) {
        // Finished only if the poll ends while `eventually` is still waiting; otherwise this is
        // false.
        return eventually([&] { return poll.is_finished(); });
    }

    std::shared_ptr<FakeDeviceBackend> backend = std::make_shared<FakeDeviceBackend>();
    hardware::testing::DetachedHardware hardware =
        hardware::testing::detached_hardware(backend, blocking, app.executor());
    Tasks tasks;
};

TEST_F(PortPollTest, SendsTheCachedListFirstThenOneMessagePerScanUntilStopped) {
    scalvue::testing::LogCapture log;
    // Three results are queued for the first three scans; the fourth scan is made once the queue
    // is empty, and its message is an empty list.
    backend->queue_scan_results({ScanResult(std::vector{kPortA}),
                                 ScanResult(platform::err(std::string("no serial ports"))),
                                 ScanResult(std::vector{kPortA, kPortB})});
    const auto poll = start_poll(1ms);
    ASSERT_TRUE(eventually([&] { return backend->scan_count() >= 4; }));
    run(tasks.stop(kRefresh));
    ASSERT_TRUE(ended(poll));

    const auto sent = messages();
    // The cache was empty; then every scan was answered by exactly one message.
    ASSERT_EQ(sent.size(), 1 + backend->scan_count());
    const std::string a =
        R"({"type":"rilvaneV4","comPort":"COM3","baudRate":"b9600","fwVersion":"2.10"})";
    const std::string b =
        R"({"type":"daskelV3","comPort":"/dev/ttyUSB0","baudRate":"b19200","fwVersion":"3.1"})";
    EXPECT_EQ(sent[0], "11 []");
    EXPECT_EQ(sent[1], "11 [" + a + "]");
    // The hardware layer prefixes the backend's error with "Failed to get available device ports:
    // ", and it goes out on channel 12.
    EXPECT_EQ(sent[2], R"(12 "Failed to get available device ports: no serial ports")");
    EXPECT_EQ(sent[3], "11 [" + a + "," + b + "]");
    EXPECT_EQ(sent[4], "11 []");

    const auto lines = log.lines();
    EXPECT_THAT(lines, Contains("INFO poll_available_ports: Querying device ports"));
    EXPECT_THAT(lines, Contains("INFO poll_available_ports: Found 1 device ports"));
    EXPECT_THAT(lines, Contains("INFO poll_available_ports: Found 2 device ports"));
    EXPECT_THAT(lines, Contains("WARN poll_available_ports: Error querying ports: Failed to get "
                                "available device ports: no serial ports"));
}

TEST_F(PortPollTest, ANewPollSendsTheListOfTheLastSuccessfulScanFirst) {
    backend->set_scan_result(std::vector{kPortB});
    // A successful query fills the cache with port B before the next scan fails, so the new poll's
    // first message is that cached list and its second is the error.
    ASSERT_TRUE(run(hardware::query_available_device_ports(*hardware.state)));
    backend->set_scan_result(platform::err(std::string("gone")));

    const auto poll = start_poll(1h);
    ASSERT_TRUE(eventually([&] { return messages().size() == 2; }));
    EXPECT_THAT(messages()[0], ::testing::StartsWith("11 [{\"type\":\"daskelV3\""));
    EXPECT_THAT(messages()[1], ::testing::StartsWith("12 \"Failed to get available device"));
}

TEST_F(PortPollTest, StopIsReadOnlyAfterTheSleepThatFollowsTheCurrentCycle) {
    backend->hold_scans();
    constexpr auto kPeriod = 150ms;
    // 150 ms makes the required sleep long enough to measure from the release to the end of the
    // poll.
    const auto poll = start_poll(kPeriod);
    ASSERT_TRUE(eventually([&] { return backend->scan_count() == 1; }));
    // The stop arrives while the first scan runs: its result still goes out, then the sleep.
    run(tasks.stop(kRefresh));
    const auto released = std::chrono::steady_clock::now();
    backend->release_scans();
    ASSERT_TRUE(ended(poll));
    const auto finished = std::chrono::steady_clock::now();

    // The first "[]" is the empty cache; the second is the held scan, sent even though the stop
    // had already arrived.
    EXPECT_THAT(messages(), ElementsAre("11 []", "11 []"));
    EXPECT_EQ(backend->scan_count(), 1U);
    EXPECT_GE(finished - released, kPeriod);
}

TEST_F(PortPollTest, APollWhosePageIsGoneEndsAtOnce) {
    // The first send already fails, so the poll ends before any scan.
    page->fail_with("page gone");
    const auto poll = start_poll(1h);
    ASSERT_TRUE(ended(poll));
    EXPECT_EQ(backend->scan_count(), 0U);
}

TEST_F(PortPollTest, AStopThatCameBeforeThePollRegisteredEndsItAtOnce) {
    // stop_task won the race for the registry: the poll must not scan on until the page goes.
    run(tasks.stop(kRefresh));
    const auto poll = start_poll(1ms);
    ASSERT_TRUE(ended(poll));
    EXPECT_EQ(backend->scan_count(), 0U);
    EXPECT_TRUE(messages().empty());

    // The stop was used up: the next poll under that id runs until stopped again.
    const auto next = start_poll(1ms);
    // Two scans with a 1 ms period show the poll went past its first cycle, so the early stop was
    // used up.
    ASSERT_TRUE(eventually([&] { return backend->scan_count() >= 2; }));
    EXPECT_FALSE(next.is_finished());
    run(tasks.stop(kRefresh));
    ASSERT_TRUE(ended(next));
}

TEST_F(PortPollTest, AFailedSendOfAListEndsThePollWithoutSleeping) {
    backend->set_scan_result(std::vector{kPortA});
    expect_poll_ends_when_the_page_goes_during_the_first_scan();
}

TEST_F(PortPollTest, AFailedSendOfAnErrorEndsThePollWithoutSleeping) {
    backend->set_scan_result(platform::err(std::string("no serial ports")));
    expect_poll_ends_when_the_page_goes_during_the_first_scan();
}

TEST_F(PortPollTest, ASecondPollUnderTheSameIdStopsTheFirst) {
    const auto first = start_poll(1ms);
    ASSERT_TRUE(eventually([&] { return backend->scan_count() >= 1; }));
    // Same refresh id but a different error channel: registration replaces the first poll's entry
    // and sets its flag.
    const auto second = start_poll(1ms, kRefresh, 13);
    ASSERT_TRUE(ended(first));
    EXPECT_FALSE(second.is_finished());
    run(tasks.stop(kRefresh));
    ASSERT_TRUE(ended(second));
}

}  // namespace
}  // namespace scalvue::tasks
