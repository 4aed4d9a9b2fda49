/*
 * Tests MessageChannel's strict parse of "__CHANNEL__:<id>" arguments and bind's refusals, which
 * name the type or text found. It also checks per-sender message order under concurrent sends, and
 * the errors a send returns once the page refuses or is gone.
 */
#include "platform/shell/channel.hpp"
#include "platform/testing/app_test.hpp"

#include <latch>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace platform::shell::tests {
namespace {

using ChannelMessage = testing::FakePage::ChannelMessage;

// An absent id means the argument must be refused.
struct ParseCase {
    const char* argument;
    std::optional<std::uint32_t> id;
};

// 4294967295 is the largest u32 and parses, but one more does not. Leading zeros are accepted,
// while signs, spaces, hex, decimals, trailing letters and a lower-case prefix are all refused.
TEST(ChannelArgument, OnlyThePrefixAndADecimalU32Parse) {
    const ParseCase cases[] = {
        {"__CHANNEL__:0", 0u},
        {"__CHANNEL__:17", 17u},
        {"__CHANNEL__:007", 7u},
        {"__CHANNEL__:4294967295", 4294967295u},
        {"__CHANNEL__:4294967296", std::nullopt},
        {"__CHANNEL__:99999999999999999999", std::nullopt},
        {"__CHANNEL__:", std::nullopt},
        {"__CHANNEL__:+1", std::nullopt},
        {"__CHANNEL__:-1", std::nullopt},
        {"__CHANNEL__: 1", std::nullopt},
        {"__CHANNEL__:1 ", std::nullopt},
        {" __CHANNEL__:1", std::nullopt},
        {"__CHANNEL__:1a", std::nullopt},
        {"__CHANNEL__:0x10", std::nullopt},
        {"__CHANNEL__:1.0", std::nullopt},
        {"__channel__:1", std::nullopt},
        {"__CHANNEL__1", std::nullopt},
        {"1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [argument, id] : cases) {
        EXPECT_EQ(MessageChannel::parse_channel_argument(argument), id) << '"' << argument << '"';
    }
}

using ChannelTest = platform::testing::AppTest;

TEST_F(ChannelTest, BindingRefusesAnythingButAChannelArgument) {
    const auto bound = MessageChannel::bind("__CHANNEL__:12", app);
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->id(), 12u);

    // A malformed channel string is quoted in the error, and any other JSON value is named by its
    // type.
    const std::pair<nlohmann::json, std::string> refused[] = {
        {"__CHANNEL__:x", R"(found "__CHANNEL__:x")"},
        {12, "found number"},
        {nullptr, "found null"},
        {nlohmann::json::object(), "found object"},
    };
    for (const auto& [argument, found] : refused) {
        const auto result = MessageChannel::bind(argument, app);
        ASSERT_FALSE(result) << argument;
        EXPECT_EQ(
            result.error(),
            R"(expected a channel argument "__CHANNEL__:<id>" with a decimal u32 id, )" + found);
    }
}

// Four threads each send 200 messages on channel 3 and on channel 4. Only the order within one
// sender is checked, since the threads interleave freely.
TEST_F(ChannelTest, MessagesArriveInTheOrderEachSenderSentThem) {
    constexpr int kSenders = 4;
    constexpr int kPerSender = 200;
    const auto channel = *MessageChannel::bind("__CHANNEL__:3", app);
    const auto other = *MessageChannel::bind("__CHANNEL__:4", app);
    // The latch releases all senders together, so their sends overlap as much as possible.
    std::latch start(kSenders);
    std::vector<std::thread> threads;
    for (int s = 0; s < kSenders; ++s) {
        // Each thread sends through its own copy of the channel, and a failed ASSERT here ends
        // only that thread's lambda.
        threads.emplace_back([&, s, copy = channel] {
            start.arrive_and_wait();
            for (int i = 0; i < kPerSender; ++i) {
                ASSERT_TRUE(copy.send({{"s", s}, {"i", i}}));
                ASSERT_TRUE(other.send(s * kPerSender + i));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }

    // next[s] is the index expected next from sender s. On channel 3 each sender must run from 0
    // to 199 without gaps, and channel 4 must hold all 800 messages.
    std::vector<int> next(kSenders, 0);
    int on_other = 0;
    for (const auto& message : page->channel_messages()) {
        const auto value = nlohmann::json::parse(message.json);
        if (message.id == 4) {
            ++on_other;
            continue;
        }
        ASSERT_EQ(message.id, 3u);
        const int s = value["s"];
        EXPECT_EQ(value["i"], next[s]++) << "sender " << s << " out of order";
    }
    EXPECT_EQ(next, std::vector<int>(kSenders, kPerSender));
    EXPECT_EQ(on_other, kSenders * kPerSender);
}

TEST_F(ChannelTest, SendsFailOnceThePageIsGone) {
    // An app and page of the test's own, so that it can drop both.
    auto own_page = std::make_shared<platform::testing::FakePage>();
    std::optional<AppHandle> own_app = AppHandle::create(own_page, workers.executor(), blocking);
    const auto channel = *MessageChannel::bind("__CHANNEL__:5", *own_app);
    ASSERT_TRUE(channel.send("first"));

    // The page's own error text is passed back unchanged.
    own_page->fail_with("page reloaded");
    const auto refused = channel.send("second");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "page reloaded");

    // Once both the app and the page are dropped, a send returns an error naming the channel.
    own_app.reset();
    own_page.reset();
    const auto gone = channel.send("third");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "Channel 5 is closed: the page is gone");
}

}  // namespace
}  // namespace platform::shell::tests
