/*
 * Checks the app's per-type state store. manage registers a shared_ptr under its exact type only
 * once, and try_state returns that pointer, or null when none is registered, from any copy of the
 * AppHandle.
 */
#include "platform/testing/app_test.hpp"

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace platform::shell::tests {
namespace {

struct Counter {
    int owner;
};
struct Other {};

using ManagedStateTest = platform::testing::AppTest;

TEST_F(ManagedStateTest, FirstRegistrationOfATypeWinsAcrossThreads) {
    constexpr int kThreads = 8;
    // The latch releases all eight threads together, so their manage calls race.
    std::latch start(kThreads);
    std::atomic<int> wins{0};
    std::vector<std::shared_ptr<Counter>> seen(kThreads);
    std::vector<std::thread> racers;
    for (int i = 0; i < kThreads; ++i) {
        // Each thread captures its own copy of the handle, and a copy shares the same store.
        racers.emplace_back([&, i, handle = app] {
            start.arrive_and_wait();
            if (handle.manage(std::make_shared<Counter>(Counter{i}))) {
                ++wins;
            }
            seen[i] = handle.try_state<Counter>();
        });
    }
    for (auto& worker : racers) {
        worker.join();
    }

    // Exactly one manage succeeded, and every thread, including those that lost, read back the
    // winner's pointer.
    EXPECT_EQ(wins.load(), 1);
    const auto winner = app.try_state<Counter>();
    ASSERT_NE(winner, nullptr);
    for (const auto& state : seen) {
        EXPECT_EQ(state, winner);
    }
}

TEST_F(ManagedStateTest, LookupIsByExactTypeAndRefusesNull) {
    EXPECT_EQ(app.try_state<Counter>(), nullptr);
    // A null shared_ptr is refused and registers nothing.
    EXPECT_FALSE(app.manage(std::shared_ptr<Counter>()));
    EXPECT_EQ(app.try_state<Counter>(), nullptr);

    const auto first = std::make_shared<Counter>(Counter{1});
    EXPECT_TRUE(app.manage(first));
    // A second Counter is refused, and the first one stays in place.
    EXPECT_FALSE(app.manage(std::make_shared<Counter>(Counter{2})));
    EXPECT_EQ(app.try_state<Counter>(), first);
    EXPECT_EQ(app.try_state<Other>(), nullptr);

    // A copy of the handle sees the state that was registered through the original.
    const AppHandle copy = app;
    EXPECT_EQ(copy.try_state<Counter>(), first);
}

}  // namespace
}  // namespace platform::shell::tests
