// Costs of the runtime primitives on the paths a position takes: an uncontended lock round trip,
// a lock handed between tasks, and items through a bounded channel.

#include "platform/runtime/channel.hpp"
#include "platform/runtime/rw_lock.hpp"
#include "platform/runtime/spawn.hpp"
#include "platform/runtime/worker_pool.hpp"

#include <benchmark/benchmark.h>
#include <asio/io_context.hpp>

namespace {

using platform::runtime::RwLock;

// One coroutine per iteration takes the write lock on a single-threaded context, so the lock is
// never contended. restart is needed because the previous run returned once it ran out of work,
// and a context stopped that way runs nothing more until it is restarted.
void uncontended_write(benchmark::State& state) {
    asio::io_context context;
    RwLock<long> lock(0);
    for (auto _ : state) {
        platform::runtime::spawn(context.get_executor(), [&]() -> asio::awaitable<void> {
            auto guard = co_await lock.write();
            ++*guard;
        });
        context.restart();
        context.run();
    }
    // Reading the count after the loop keeps the increments observable, so they are not optimised
    // away.
    benchmark::DoNotOptimize(*lock.try_read().value());
}
BENCHMARK(uncontended_write);

// Runs 2 or 16 tasks on a four-thread pool; each takes the write lock 1000 times, so 16 tasks make
// 16000 acquisitions per iteration. The pool is built inside the loop, so its start and stop are
// part of the time.
void write_handoff_between_tasks(benchmark::State& state) {
    const auto tasks = static_cast<int>(state.range(0));
    constexpr int kRounds = 1000;
    for (auto _ : state) {
        platform::runtime::WorkerPool pool(4);
        RwLock<long> lock(0);
        std::vector<platform::runtime::TaskHandle> handles;
        for (int t = 0; t < tasks; ++t) {
            handles.push_back(
                platform::runtime::spawn(pool.executor(), [&]() -> asio::awaitable<void> {
                    for (int i = 0; i < kRounds; ++i) {
                        auto guard = co_await lock.write();
                        ++*guard;
                    }
                }));
        }
        for (auto& handle : handles)
            handle.wait();
    }
    state.SetItemsProcessed(state.iterations() * tasks * kRounds);
}
BENCHMARK(write_handoff_between_tasks)->Arg(2)->Arg(16)->UseRealTime();

// Pushes 100000 ints through a channel of capacity 16 or 100. The producer owns the moved-in
// sender, so the sender lives only as long as that coroutine. The consumer sums until receive
// yields an empty value, and only the consumer is waited on.
void channel_throughput(benchmark::State& state) {
    const auto capacity = static_cast<std::size_t>(state.range(0));
    constexpr int kItems = 100000;
    for (auto _ : state) {
        platform::runtime::WorkerPool pool(4);
        auto [sender, receiver] = platform::runtime::make_channel<int>(capacity);
        auto consumer = platform::runtime::spawn(
            pool.executor(), [&, &receiver = receiver]() -> asio::awaitable<void> {
                long sum = 0;
                while (auto item = co_await receiver.receive())
                    sum += *item;
                benchmark::DoNotOptimize(sum);
            });
        platform::runtime::spawn(pool.executor(),
                                 [out = std::move(sender)]() mutable -> asio::awaitable<void> {
                                     for (int i = 0; i < kItems; ++i)
                                         (void)co_await out.send(i);
                                 });
        consumer.wait();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(channel_throughput)->Arg(16)->Arg(100)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
