/*
 * Tests Responder by building responders over a shared FakePage and checking the settles the page
 * recorded, each with an id, whether it resolved, and its JSON text. The tests expect only the
 * first resolve or reject to reach the page, and a rejection to arrive as one JSON string. They
 * expect a responder dropped unsettled to reject exactly once with a fixed message, even after
 * moves. They expect racing threads to deliver a single settle, and a failing or released page to
 * still leave the responder settled.
 */
#include "platform/shell/responder.hpp"
#include "platform/testing/fake_page.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace platform::shell::tests {
namespace {

using Settle = testing::FakePage::Settle;

class ResponderTest : public ::testing::Test {
  protected:
    // gtest builds a new fixture for each test, so every test starts with a page that has recorded
    // no settles.
    std::shared_ptr<testing::FakePage> page = std::make_shared<testing::FakePage>();
};

TEST_F(ResponderTest, TheFirstSettleWinsAndLaterOnesAreIgnored) {
    {
        Responder resolved(page, 1, "get_axes");
        // The expected JSON keeps "b" before "a" because ordered_json keeps insertion order, and
        // it is serialized without spaces.
        resolved.resolve(nlohmann::ordered_json{{"b", 1}, {"a", 0.25}});
        resolved.reject("too late");
        resolved.resolve(nullptr);
        EXPECT_TRUE(resolved.is_settled());

        Responder rejected(page, 2, "update_axis_name");
        rejected.reject("Axis index must be between 0 and 7");
        rejected.resolve(nullptr);

        Responder null_result(page, 3, "stop_task");
        null_result.resolve(nullptr);
    }
    EXPECT_EQ(page->settles(),
              (std::vector<Settle>{{1, true, R"({"b":1,"a":0.25})"},
                                   {2, false, R"("Axis index must be between 0 and 7")"},
                                   {3, true, "null"}}));
}

TEST_F(ResponderTest, ARejectionIsOneJsonStringWhateverItsText) {
    Responder responder(page, 9, "connect_to_port");
    // The text holds quotes, a newline, a backslash and the invalid UTF-8 byte 0xFF.
    responder.reject("port \"COM3\"\n\\ \xff");
    ASSERT_EQ(page->settles().size(), 1u);
    // The invalid byte is expected to come out as U+FFFD, encoded in UTF-8 as EF BF BD, so the
    // result is still a single valid JSON string.
    EXPECT_EQ(page->settles()[0].json, R"("port \"COM3\"\n\\ )"
                                       "\xef\xbf\xbd\"");
}

TEST_F(ResponderTest, DroppedUnsettledRejectsOnceEvenAfterAMove) {
    {
        Responder first(page, 4, "datum_axis");
        Responder moved = std::move(first);
        Responder target(page, 5, "get_axes");
        target = std::move(moved);  // call 5 is dropped here, call 4 lives on in `target`
    }
    // Call 5 comes first because the move assignment drops it, and call 4 settles only when
    // `target` is destroyed at the end of the scope; the moved-from `first` and `moved` add
    // nothing.
    EXPECT_EQ(page->settles(),
              (std::vector<Settle>{{5, false, R"("Command get_axes ended without a reply")"},
                                   {4, false, R"("Command datum_axis ended without a reply")"}}));
}

TEST_F(ResponderTest, RacingSettlesDeliverExactlyOne) {
    constexpr int kThreads = 8;
    Responder responder(page, 6, "get_axes");
    // The latch holds every thread until all eight have arrived, so the resolves and rejects start
    // as close together as possible.
    std::latch start(kThreads);
    std::vector<std::thread> racers;
    for (int i = 0; i < kThreads; ++i) {
        racers.emplace_back([&, i] {
            start.arrive_and_wait();
            if (i % 2 == 0) {
                responder.resolve(i);
            } else {
                responder.reject("no");
            }
        });
    }
    for (auto& racer : racers) {
        racer.join();
    }
    EXPECT_EQ(page->settles().size(), 1u);
}

TEST_F(ResponderTest, AGoneOrFailingPageIsNotTheCallersFailure) {
    Responder to_failing(page, 7, "get_axes");
    page->fail_with("page closed");
    to_failing.resolve(nullptr);
    EXPECT_TRUE(to_failing.is_settled());

    Responder to_gone(page, 8, "get_axes");
    // After this reset the test holds no page, and resolve is still expected to count as settled.
    page.reset();
    to_gone.resolve(nullptr);
    EXPECT_TRUE(to_gone.is_settled());
}

}  // namespace
}  // namespace platform::shell::tests
