/*
 * Tests the coroutine RwLock. Stepped tests show that a waiting writer bars newcomer readers and
 * that grants are posted rather than run on release. Other tests cover guards that release once,
 * try_read and try_write answers per lock state, and waiters served in arrival order, with
 * adjacent readers sharing the lock. Two more tests check that a waiter resumes on its own
 * executor and that many tasks on a pool see no lost wake-ups and only exclusive writers.
 */
#include "platform/runtime/rw_lock.hpp"
#include "platform/runtime/dedicated_thread.hpp"
#include "platform/runtime/spawn.hpp"
#include "platform/runtime/worker_pool.hpp"
#include "platform/testing/eventually.hpp"
#include "platform/testing/stepped_context.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::runtime::RwLock;

// Posts the coroutine to its own executor and resumes there, so other ready handlers get a turn
// while this coroutine keeps any guard it holds.
asio::awaitable<void> yield() {
    co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
}

// A lock on a single-thread io_context that the test steps by hand, so every interleaving is
// fixed.
struct SteppedLock : testing::Test, platform::testing::SteppedContext {
    RwLock<int> lock{0};
    // Names in the order the lock was granted.
    std::vector<std::string> events;

    // The guard lives until the coroutine ends, so the lock is released right after the name is
    // recorded.
    asio::awaitable<void> reader(std::string name) {
        auto guard = co_await lock.read();
        events.push_back(name);
    }
    asio::awaitable<void> writer(std::string name) {
        auto guard = co_await lock.write();
        events.push_back(name);
    }
};

TEST_F(SteppedLock, ReaderArrivingBehindWaitingWriterWaits) {
    auto first_reader = lock.try_read();
    ASSERT_TRUE(first_reader);

    start([this] { return writer("writer"); });
    run_ready();
    EXPECT_TRUE(events.empty()) << "the writer must wait for the reader";
    EXPECT_FALSE(lock.try_read()) << "a writer is waiting: a newcomer may not read past it";

    start([this] { return reader("late reader"); });
    run_ready();
    EXPECT_TRUE(events.empty());

    // Releasing the only reader posts the grant to the writer; the late reader is granted after
    // the writer's guard dies, and both happen in the next run_ready.
    first_reader.reset();
    EXPECT_TRUE(events.empty()) << "the grant must be posted, not run inline on release";
    run_ready();
    EXPECT_EQ(events, (std::vector<std::string>{"writer", "late reader"}));
}

TEST_F(SteppedLock, WaitingWriterIsGrantedOnlyByPosting) {
    auto held = lock.try_write();
    ASSERT_TRUE(held);
    start([this] { return writer("next"); });
    run_ready();
    held.reset();
    EXPECT_TRUE(events.empty());
    run_ready();
    EXPECT_EQ(events, (std::vector<std::string>{"next"}));
}

TEST_F(SteppedLock, GuardsGiveAccessToTheValueAndReleaseOnce) {
    {
        auto writer = lock.try_write();
        ASSERT_TRUE(writer);
        **writer = 41;
        // Moving the guard transfers the hold; the lock is released when moved goes out of scope,
        // and the try_read below then succeeds.
        auto moved = std::move(*writer);
        *moved += 1;
    }
    auto first = lock.try_read();
    ASSERT_TRUE(first);
    EXPECT_EQ(**first, 42);
    auto second = lock.try_read();
    ASSERT_TRUE(second) << "readers share the lock";
    first = std::move(second);  // releases one read hold
    EXPECT_FALSE(lock.try_write()) << "one reader still holds the lock";
    first.reset();
    EXPECT_TRUE(lock.try_write());
}

// What try_read and try_write answer in each state of the lock.
struct TryCase {
    std::string state;
    bool read_ok;
    bool write_ok;
};

class TryVariants : public testing::TestWithParam<TryCase> {};

TEST_P(TryVariants, AnswerByState) {
    asio::io_context context;
    RwLock<int> lock(0);
    std::optional<platform::runtime::ReadGuard<int>> read_hold;
    std::optional<platform::runtime::WriteGuard<int>> write_hold;
    const std::string& state = GetParam().state;
    if (state == "read held" || state == "read held, writer waiting") {
        read_hold = lock.try_read();
    }
    if (state == "write held") {
        write_hold = lock.try_write();
    }
    if (state == "read held, writer waiting") {
        // The writer coroutine is polled until it suspends in line behind the read hold.
        asio::co_spawn(
            context, [&]() -> asio::awaitable<void> { auto guard = co_await lock.write(); },
            asio::detached);
        context.poll();
    }
    EXPECT_EQ(lock.try_read().has_value(), GetParam().read_ok);
    EXPECT_EQ(lock.try_write().has_value(), GetParam().write_ok);
    // Releasing the holds lets a queued writer be granted by posting; restart is needed because
    // poll stopped the context when it ran out of work, and the second poll runs the writer to its
    // end.
    read_hold.reset();
    write_hold.reset();
    context.restart();
    context.poll();
}

INSTANTIATE_TEST_SUITE_P(States, TryVariants,
                         testing::Values(TryCase{"free", true, true},
                                         TryCase{"read held", true, false},
                                         TryCase{"write held", false, false},
                                         TryCase{"read held, writer waiting", false, false}),
                         [](const auto& param_info) {
                             // Keeps only the letters, so "read held, writer waiting" becomes
                             // "readheldwriterwaiting".
                             std::string name;
                             for (char c : param_info.param.state) {
                                 if (std::isalpha(static_cast<unsigned char>(c)))
                                     name += c;
                             }
                             return name;
                         });

// Waiters arrive in the given order behind a held write lock. Each records its name and the
// number of holders it shares the lock with, then keeps the lock for a few turns.
struct OrderCase {
    std::string arrivals;  // 'R' or 'W' per waiter
    std::vector<std::string> grants;
};

class ArrivalOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(ArrivalOrder, WaitersAreServedInArrivalOrder) {
    asio::io_context context;
    RwLock<int> lock(0);
    std::vector<std::string> grants;
    int readers = 0;
    int writers = 0;
    auto first = lock.try_write();
    const std::string& arrivals = GetParam().arrivals;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        // The kind letter plus the arrival index, for example 'W' and 0 give "W0".
        const std::string name = arrivals[i] + std::to_string(i);
        if (arrivals[i] == 'R') {
            asio::co_spawn(
                context,
                [&, name]() -> asio::awaitable<void> {
                    auto guard = co_await lock.read();
                    EXPECT_EQ(writers, 0);
                    // The reader count at the moment of the grant shows how many readers share the
                    // lock.
                    grants.push_back(name + "/" + std::to_string(++readers));
                    // Holding for three yields keeps the lock long enough for any waiters admitted
                    // alongside this one to be granted while it still holds.
                    for (int turn = 0; turn < 3; ++turn)
                        co_await yield();
                    --readers;
                },
                asio::detached);
        } else {
            asio::co_spawn(
                context,
                [&, name]() -> asio::awaitable<void> {
                    auto guard = co_await lock.write();
                    EXPECT_EQ(readers + writers, 0);
                    ++writers;
                    grants.push_back(name);
                    for (int turn = 0; turn < 3; ++turn)
                        co_await yield();
                    --writers;
                },
                asio::detached);
        }
        // restart is needed because the previous poll left the context stopped once it ran out of
        // work.
        context.restart();
        context.poll();  // queue this waiter before the next one arrives
    }
    EXPECT_TRUE(grants.empty());
    first.reset();
    context.restart();
    // run drives every waiter to its end, releasing each guard in turn.
    context.run();
    EXPECT_EQ(grants, GetParam().grants);
}

INSTANTIATE_TEST_SUITE_P(
    Queues, ArrivalOrder,
    testing::Values(
        // "R1/2": reader 1, sharing the lock with one other reader at that moment.
        OrderCase{"WWW", {"W0", "W1", "W2"}}, OrderCase{"RRR", {"R0/1", "R1/2", "R2/3"}},
        OrderCase{"WRRW", {"W0", "R1/1", "R2/2", "W3"}},
        OrderCase{"RRWRR", {"R0/1", "R1/2", "W2", "R3/1", "R4/2"}},
        OrderCase{"RWRWR", {"R0/1", "W1", "R2/1", "W3", "R4/1"}}),
    [](const auto& param_info) { return param_info.param.arrivals; });

TEST(RwLockExecutors, WaiterResumesOnItsOwnExecutor) {
    platform::runtime::DedicatedThread thread;
    RwLock<int> lock(0);
    auto held = lock.try_read();
    std::promise<std::thread::id> thread_of_waiter;
    std::promise<std::thread::id> thread_of_grant;
    auto task = platform::runtime::spawn(thread.executor(), [&]() -> asio::awaitable<void> {
        thread_of_waiter.set_value(std::this_thread::get_id());
        auto guard = co_await lock.write();
        thread_of_grant.set_value(std::this_thread::get_id());
    });
    // Blocks until the task has started on the dedicated thread, just before it asks for the write
    // lock.
    const auto waiter_thread = thread_of_waiter.get_future().get();
    // Once the writer waits in line, newcomers can no longer read.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Each successful try_read makes a temporary guard that is released at once; the loop ends
    // when the queued writer bars new readers.
    while (lock.try_read()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::yield();
    }
    held.reset();  // released here, on the test thread
    // The grant caused by the release on the test thread still resumes the writer on the dedicated
    // thread.
    EXPECT_EQ(thread_of_grant.get_future().get(), waiter_thread);
    EXPECT_NE(waiter_thread, std::this_thread::get_id());
    task.wait();
}

// Many coroutines on a multi-thread pool hammer one lock. Every grant must come (a lost wake-up
// leaves a task hanging and fails the deadline) and writers must be alone.
TEST(RwLockStress, NoLostWakeUpsAndWritersAreExclusive) {
    // 200 tasks of 200 rounds each; random() % 4 == 0 makes about a quarter of the rounds writes.
    constexpr int kTasks = 200;
    constexpr int kRounds = 200;
    platform::runtime::WorkerPool pool(8);
    RwLock<long> lock(0);
    std::atomic<int> readers{0};
    std::atomic<int> writers{0};
    std::atomic<int> violations{0};
    std::atomic<long> writes{0};
    std::vector<platform::runtime::TaskHandle> handles;
    for (int t = 0; t < kTasks; ++t) {
        handles.push_back(
            platform::runtime::spawn(pool.executor(), [&, t]() -> asio::awaitable<void> {
                std::minstd_rand random(static_cast<unsigned>(t));
                for (int round = 0; round < kRounds; ++round) {
                    if (random() % 4 == 0) {
                        auto guard = co_await lock.write();
                        // fetch_add returns the previous count, so a nonzero value means another
                        // writer was already inside.
                        if (writers.fetch_add(1) != 0 || readers.load() != 0)
                            ++violations;
                        ++*guard;
                        ++writes;
                        if (random() % 2 == 0)
                            co_await yield();
                        writers.fetch_sub(1);
                    } else {
                        auto guard = co_await lock.read();
                        readers.fetch_add(1);
                        if (writers.load() != 0)
                            ++violations;
                        if (random() % 2 == 0)
                            co_await yield();
                        readers.fetch_sub(1);
                    }
                }
            }));
    }
    for (auto& handle : handles) {
        // eventually polls each handle until it reports finished or 60 seconds pass.
        ASSERT_TRUE(platform::testing::eventually([&] { return handle.is_finished(); },
                                                  std::chrono::seconds(60)))
            << "a waiter was never woken";
    }
    EXPECT_EQ(violations.load(), 0);
    auto final = lock.try_read();
    ASSERT_TRUE(final);
    // Each write increments the value once and the counter once, so the final value equals the
    // number of writes.
    EXPECT_EQ(**final, writes.load());
}

}  // namespace
