/*
 * Tests the bounded channel. Stepped tests on a hand-driven single-thread context cover the
 * capacity limit, arrival-order admission of waiting senders, draining after close, items handed
 * back on refusal, and wake-ups that are posted rather than run inline. A plain test walks
 * try_receive through its states. A parameterised stress test runs producers and a waiting
 * consumer on a worker pool to catch lost wake-ups and reordering.
 */
#include "platform/runtime/channel.hpp"
#include "platform/runtime/spawn.hpp"
#include "platform/runtime/worker_pool.hpp"
#include "platform/testing/eventually.hpp"
#include "platform/testing/stepped_context.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::runtime::Closed;
using platform::runtime::Empty;
using platform::runtime::make_channel;
using platform::runtime::Receiver;
using platform::runtime::Sender;

// Channel tasks on a single-thread io_context that the test steps by hand.
struct Stepped : testing::Test, platform::testing::SteppedContext {};

using SendOutcome = std::optional<platform::Result<void, platform::runtime::SendError<int>>>;

// Stores the send result in the caller's optional, so after each run_ready a test can see whether
// the send has completed (engaged) and how it ended (value or error).
asio::awaitable<void> send_into(Sender<int> sender, int item, SendOutcome& outcome) {
    outcome = co_await sender.send(item);
}

TEST_F(Stepped, SendToAFullQueueWaitsUntilOneReceive) {
    // Capacity 100: items 0..99 fill the queue, so the 101st try_send is refused as full and hands
    // item 100 back in its error.
    auto [sender, receiver] = make_channel<int>(100);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(sender.try_send(i)) << i;
    }
    auto refused = sender.try_send(100);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is_full());
    EXPECT_EQ(refused.error().item, 100);

    SendOutcome outcome;
    // Structured bindings are captured by name: clang before 16 cannot capture them with [&].
    start([&sender = sender, &outcome] { return send_into(sender, 100, outcome); });
    run_ready();
    EXPECT_FALSE(outcome) << "the 101st send must wait while the queue is full";

    // Taking item 0 frees one slot, and the waiting sender's 100 goes into it behind items 1..99,
    // which the loop below checks.
    auto first = receiver.try_receive();
    ASSERT_TRUE(std::holds_alternative<int>(first));
    EXPECT_EQ(std::get<int>(first), 0);
    EXPECT_FALSE(outcome) << "the waiting sender is resumed by posting, not inline";
    run_ready();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(*outcome);

    // Items 1..99 were queued by try_send and 100 by the resumed send, so the queue yields 1
    // through 100 in order and is then empty.
    for (int expected = 1; expected <= 100; ++expected) {
        auto next = receiver.try_receive();
        ASSERT_TRUE(std::holds_alternative<int>(next));
        EXPECT_EQ(std::get<int>(next), expected);
    }
    EXPECT_TRUE(std::holds_alternative<Empty>(receiver.try_receive()));
}

TEST_F(Stepped, WaitingSendersAreAdmittedInArrivalOrder) {
    // Capacity 1 with item 0 already queued: each of the three senders started below finds the
    // queue full and waits.
    auto [sender, receiver] = make_channel<int>(1);
    ASSERT_TRUE(sender.try_send(0));
    std::vector<SendOutcome> outcomes(3);
    for (int i = 0; i < 3; ++i) {
        start([&sender = sender, &outcomes, i] { return send_into(sender, i + 1, outcomes[i]); });
        // Running each send until it suspends before starting the next one sets their arrival
        // order to 1, 2, 3.
        run_ready();
    }
    auto late = sender.try_send(99);
    ASSERT_FALSE(late) << "a newcomer may not overtake waiting senders";
    std::vector<int> received;
    // Each try_receive frees the single slot, and run_ready lets the oldest waiting sender fill
    // it, so four receives yield 0 and then the waiters' items in arrival order.
    for (int i = 0; i < 4; ++i) {
        auto next = receiver.try_receive();
        ASSERT_TRUE(std::holds_alternative<int>(next));
        received.push_back(std::get<int>(next));
        run_ready();
    }
    EXPECT_EQ(received, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(Stepped, CloseDrainsQueuedItemsBeforeReportingClosed) {
    auto [sender, receiver] = make_channel<int>(4);
    ASSERT_TRUE(sender.try_send(1));
    ASSERT_TRUE(sender.try_send(2));
    // Closing from the receiving side refuses new sends but keeps items 1 and 2 queued for the
    // receiver.
    receiver.close();
    EXPECT_TRUE(sender.is_closed());
    auto refused = sender.try_send(3);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is_closed());

    std::vector<std::optional<int>> received;
    // Three receives: the first two yield the queued items, and the third yields nullopt because
    // the channel is closed and drained.
    start([&receiver = receiver, &received]() -> asio::awaitable<void> {
        for (int i = 0; i < 3; ++i)
            received.push_back(co_await receiver.receive());
    });
    run_ready();
    EXPECT_EQ(received, (std::vector<std::optional<int>>{1, 2, std::nullopt}));
    EXPECT_TRUE(std::holds_alternative<Closed>(receiver.try_receive()));
}

TEST_F(Stepped, ClosingRefusesWaitingSendersWithTheirItems) {
    auto [sender, receiver] = make_channel<int>(1);
    ASSERT_TRUE(sender.try_send(1));
    SendOutcome outcome;
    start([&sender = sender, &outcome] { return send_into(sender, 2, outcome); });
    run_ready();
    // Closing while the sender of 2 waits on the full queue; the next run_ready resumes it with a
    // closed error that carries its item.
    receiver.close();
    run_ready();
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(*outcome);
    EXPECT_EQ(outcome->error().item, 2);
    EXPECT_EQ(outcome->error().text(), "channel closed");
    auto queued = receiver.try_receive();
    ASSERT_TRUE(std::holds_alternative<int>(queued));
    EXPECT_EQ(std::get<int>(queued), 1);
}

// What try_receive answers in each state of the channel.
TEST(TryReceive, ReportsItemEmptyAndClosed) {
    {
        auto [sender, receiver] = make_channel<int>(2);
        EXPECT_TRUE(std::holds_alternative<Empty>(receiver.try_receive()));
        ASSERT_TRUE(sender.try_send(7));
        auto item = receiver.try_receive();
        ASSERT_TRUE(std::holds_alternative<int>(item));
        EXPECT_EQ(std::get<int>(item), 7);
        EXPECT_TRUE(std::holds_alternative<Empty>(receiver.try_receive()));
    }
    {
        auto [sender, receiver] = make_channel<int>(2);
        // Two senders: the channel reads as Closed only after both are destroyed, so destroying
        // the first still leaves Empty.
        auto copy = sender;
        ASSERT_TRUE(copy.try_send(8));
        { auto gone = std::move(sender); }
        EXPECT_TRUE(std::holds_alternative<int>(receiver.try_receive()));
        EXPECT_TRUE(std::holds_alternative<Empty>(receiver.try_receive()))
            << "one sender is still alive";
        { auto gone = std::move(copy); }
        EXPECT_TRUE(std::holds_alternative<Closed>(receiver.try_receive()))
            << "every sender is gone";
    }
    {
        auto [sender, receiver] = make_channel<int>(2);
        receiver.close();
        EXPECT_TRUE(std::holds_alternative<Closed>(receiver.try_receive()));
    }
}

TEST_F(Stepped, SendAfterTheReceiverIsGoneHandsTheItemBack) {
    // A move-only item shows that a refused send returns ownership of the item inside its error.
    auto [sender, receiver] = make_channel<std::unique_ptr<std::string>>(4);
    { auto gone = std::move(receiver); }
    EXPECT_TRUE(sender.is_closed());

    std::optional<
        platform::Result<void, platform::runtime::SendError<std::unique_ptr<std::string>>>>
        outcome;
    start([&, &sender = sender]() -> asio::awaitable<void> {
        outcome = co_await sender.send(std::make_unique<std::string>("reading"));
    });
    run_ready();
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(*outcome);
    ASSERT_TRUE(outcome->error().item);
    EXPECT_EQ(*outcome->error().item, "reading");
    EXPECT_EQ(outcome->error().text(), "channel closed");
}

TEST_F(Stepped, WaitingReceiverIsWokenBySendAndByTheLastSenderLeaving) {
    auto [sender, receiver] = make_channel<int>(2);
    std::vector<std::optional<int>> received;
    // The receiver waits on an empty queue for two items; the first comes from a send, the second
    // wake-up from the channel closing.
    start([&, &receiver = receiver]() -> asio::awaitable<void> {
        for (int i = 0; i < 2; ++i)
            received.push_back(co_await receiver.receive());
    });
    run_ready();
    EXPECT_TRUE(received.empty());
    ASSERT_TRUE(sender.try_send(5));
    EXPECT_TRUE(received.empty()) << "the receiver is resumed by posting, not inline";
    run_ready();
    EXPECT_EQ(received, (std::vector<std::optional<int>>{5}));
    { auto gone = std::move(sender); }
    run_ready();
    EXPECT_EQ(received, (std::vector<std::optional<int>>{5, std::nullopt}));
}

struct StressCase {
    // Queue size of each channel.
    std::size_t capacity;
    // Producers per channel, each sending `items` numbered items.
    int producers;
    int items;
    // Channels run side by side in each round, each with its own producers and consumer.
    int channels;
    int rounds;
};

// One channel under load: producers on the pool fill it, and a consumer drains it with the
// waiting receive, checking that each producer's items come in order.
struct StressedChannel {
    // next_expected holds, per producer, the sequence number the consumer should see next; an item
    // whose number differs counts as overtaken.
    StressedChannel(asio::any_io_executor executor, const StressCase& c)
        : next_expected(c.producers, 0) {
        auto [sender, receiver] = make_channel<std::pair<int, int>>(c.capacity);
        // The receiver is moved into the consumer and each producer copies sender; the local
        // sender dies when the constructor ends, so the channel closes once every producer is done
        // and the consumer's loop ends on nullopt.
        handles.push_back(platform::runtime::spawn(
            executor, [this, in = std::move(receiver)]() mutable -> asio::awaitable<void> {
                while (auto item = co_await in.receive()) {
                    if (item->second != next_expected[item->first]++)
                        ++overtaken;
                    ++received;
                }
            }));
        for (int p = 0; p < c.producers; ++p) {
            handles.push_back(platform::runtime::spawn(
                executor, [p, items = c.items, out = sender]() mutable -> asio::awaitable<void> {
                    for (int i = 0; i < items; ++i) {
                        // A failed send means the channel is closed, so the producer stops early.
                        if (!co_await out.send({p, i}))
                            co_return;
                    }
                }));
        }
    }

    // True once the consumer and every producer task have ended.
    bool finished() const {
        return std::all_of(handles.begin(), handles.end(),
                           [](const auto& handle) { return handle.is_finished(); });
    }

    std::vector<int> next_expected;
    int overtaken = 0;
    int received = 0;
    std::vector<platform::runtime::TaskHandle> handles;
};

class ChannelStress : public testing::TestWithParam<StressCase> {};

// Nothing is lost or reordered per producer and every waiter is woken (a lost wake-up fails the
// deadline). The consumer keeps emptying its queue and waiting again, so senders that found the
// queue full race with it going to sleep; many channels and rounds give that race its chances.
TEST_P(ChannelStress, ManyProducersOneWaitingConsumer) {
    const StressCase c = GetParam();
    platform::runtime::WorkerPool pool(8);
    for (int round = 0; round < c.rounds; ++round) {
        // Channels are held by unique_ptr because each consumer captures this, which must not move
        // while the vector grows.
        std::vector<std::unique_ptr<StressedChannel>> channels;
        for (int n = 0; n < c.channels; ++n) {
            channels.push_back(std::make_unique<StressedChannel>(pool.executor(), c));
        }
        for (const auto& channel : channels) {
            // Each channel of the round must finish within 60 seconds before its counts are
            // checked and the next round begins.
            ASSERT_TRUE(platform::testing::eventually([&] { return channel->finished(); },
                                                      std::chrono::seconds(60)))
                << "round " << round << ": a waiter was never woken";
            ASSERT_EQ(channel->overtaken, 0) << "round " << round << ": items overtook each other";
            // For StressCase{1, 8, 500, 8, 5}, each consumer must see 8 * 500 = 4000 items.
            ASSERT_EQ(channel->received, c.producers * c.items) << "round " << round;
        }
    }
}

// Capacity 1 with 8 producers keeps senders waiting almost always; 32 channels over 100 rounds
// repeat the sleep race many times; 16 producers of 2000 items load a single channel.
INSTANTIATE_TEST_SUITE_P(Capacities, ChannelStress,
                         testing::Values(StressCase{1, 8, 500, 8, 5},
                                         StressCase{4, 2, 200, 32, 100},
                                         StressCase{4, 16, 2000, 1, 1}),
                         [](const testing::TestParamInfo<StressCase>& test_info) {
                             // Names become, for example, "Capacity4Producers16"; the three cases
                             // differ in capacity or producers, so the names are distinct.
                             return "Capacity" + std::to_string(test_info.param.capacity) +
                                    "Producers" + std::to_string(test_info.param.producers);
                         });

}  // namespace
