/*
 * Checks PageOutbox, the queue between the shell and its page. Replies, events and channel
 * messages enter through settle, send_event and send_channel, keep their order, and leave as one
 * script batch through take_batch. The wake callback runs when the first item of a batch is
 * queued. The outbox tracks the page's event listeners, the channels opened by call arguments and
 * the calls in flight, and reset_page discards all of these for a new page; wait_for_calls lets a
 * close wait for awaited calls.
 */
#include "platform/shell/page_outbox.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

namespace platform::shell::tests {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// The items of the outbox's next batch, read back from its script; null when nothing is queued.
json next_batch(PageOutbox& outbox) {
    // take_batch empties the queue, so a second call returns nothing until more is sent.
    const auto script = outbox.take_batch();
    if (!script) {
        return nullptr;
    }
    constexpr std::string_view kStart = "window.__SCALVUE_IPC__(";
    constexpr std::string_view kEnd = ");";
    // The script must be a call of the page function on the items array; anything else fails this
    // check before parsing.
    EXPECT_TRUE(script->starts_with(kStart) && script->ends_with(kEnd)) << *script;
    return json::parse(script->substr(kStart.size(), script->size() - kStart.size() - kEnd.size()));
}

class PageOutboxTest : public ::testing::Test {
  protected:
    // Counts how often the outbox asks to be woken.
    std::atomic<int> wakes{0};
    PageOutbox outbox{[this] { ++wakes; }};
};

TEST_F(PageOutboxTest, DeliversEverythingInCallOrderAsOneBatchPerWake) {
    outbox.listen("axis-name-changed", 5);
    // begin_call registers page call 9 and returns the handle that settle needs; true marks the
    // call as awaited.
    const auto call = outbox.begin_call(9, true);
    ASSERT_TRUE(outbox.open_channels(json{{"onRefresh", "__CHANNEL__:77"}}));

    ASSERT_TRUE(outbox.send_event("axis-name-changed", R"({"axis":1,"name":"Z"})"));
    ASSERT_TRUE(outbox.send_channel(77, "[]"));
    ASSERT_TRUE(outbox.settle(call, false, R"("Axis index must be between 0 and 7")"));
    // Three items gave one wake, because only the first item of a batch wakes.
    EXPECT_EQ(wakes, 1);

    // Items keep the order in which they were sent: 1 is an event with its name, 2 a channel
    // message with its id, and 0 a reply with the call id and success flag.
    EXPECT_EQ(next_batch(outbox),
              json::parse(R"([[1,"axis-name-changed",{"axis":1,"name":"Z"}],[2,77,[]],)"
                          R"([0,9,false,"Axis index must be between 0 and 7"]])"));
    EXPECT_EQ(next_batch(outbox), nullptr);

    ASSERT_TRUE(outbox.send_event("axis-name-changed", "{}"));
    EXPECT_EQ(wakes, 2);
}

TEST_F(PageOutboxTest, EventsNobodyListensToAreDroppedAsDelivered) {
    // send_event succeeds with no listener; the event is simply not queued, and no wake happens.
    ASSERT_TRUE(outbox.send_event("axis-position-changed", "{}"));
    outbox.listen("axis-position-changed", 1);
    outbox.unlisten("axis-position-changed", 1);
    ASSERT_TRUE(outbox.send_event("axis-position-changed", "{}"));
    EXPECT_EQ(next_batch(outbox), nullptr);
    EXPECT_EQ(wakes, 0);
}

TEST_F(PageOutboxTest, OnlyChannelsThePageOpenedCanBeSentTo) {
    EXPECT_FALSE(outbox.send_channel(3, "1"));
    // Channel arguments are found anywhere in the arguments; other texts are not channels.
    EXPECT_TRUE(outbox.open_channels(json::parse(
        R"({"list":[{"deep":"__CHANNEL__:3"}],"name":"__CHANNEL__:x","n":"__CHANNEL__: 4"})")));
    // A negative number makes open_channels fail.
    EXPECT_FALSE(outbox.open_channels(json{{"name", "__CHANNEL__:-5"}}));
    EXPECT_TRUE(outbox.send_channel(3, "1"));
    EXPECT_FALSE(outbox.send_channel(4, "1"));
    // A channel that was never opened fails with a text saying the page is gone.
    EXPECT_EQ(outbox.send_channel(5, "1").error(), "Channel 5 is closed: the page is gone");
}

TEST_F(PageOutboxTest, AReplacedPageGetsNothingMeantForTheOldOne) {
    outbox.listen("axis-name-changed", 1);
    ASSERT_TRUE(outbox.open_channels(json{{"onRefresh", "__CHANNEL__:8"}}));
    const auto old_call = outbox.begin_call(1, true);
    ASSERT_TRUE(outbox.send_event("axis-name-changed", "{}"));

    // reset_page clears the queued event, the listener, the opened channel and the page's calls.
    outbox.reset_page();

    EXPECT_EQ(next_batch(outbox), nullptr);
    // The old page's poll learns that its page is gone, and ends.
    EXPECT_FALSE(outbox.send_channel(8, "[]"));
    // The send still succeeds, but the new page has no listener yet, so nothing is queued.
    ASSERT_TRUE(outbox.send_event("axis-name-changed", "{}"));
    // The new page numbers its calls from 1 again: the old reply must not settle its call 1.
    const auto new_call = outbox.begin_call(1, false);
    EXPECT_NE(new_call, old_call);
    // Settling the old call succeeds but queues nothing for the new page.
    ASSERT_TRUE(outbox.settle(old_call, true, "null"));
    EXPECT_EQ(next_batch(outbox), nullptr);
    // The old call is answered all the same: nothing waits for it any more.
    EXPECT_TRUE(outbox.wait_for_calls(0ms));
    ASSERT_TRUE(outbox.settle(new_call, true, "[]"));
    EXPECT_EQ(next_batch(outbox), json::parse("[[0,1,true,[]]]"));
}

TEST_F(PageOutboxTest, ACloseWaitsOnlyForAwaitedCalls) {
    const auto streaming = outbox.begin_call(1, false);
    // A call begun with false does not hold up wait_for_calls.
    EXPECT_TRUE(outbox.wait_for_calls(0ms));
    const auto awaited = outbox.begin_call(2, true);
    // The awaited call is not settled yet, so a 10 ms wait ends with false.
    EXPECT_FALSE(outbox.wait_for_calls(10ms));
    ASSERT_TRUE(outbox.settle(awaited, true, "null"));
    EXPECT_TRUE(outbox.wait_for_calls(0ms));
    ASSERT_TRUE(outbox.settle(streaming, true, "null"));
}

}  // namespace
}  // namespace platform::shell::tests
