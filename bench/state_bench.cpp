// The native side's per-event and per-command work on one core: `update_axis_position` with its
// "axis-position-changed" payload built and handed to the page, and the decoding and encoding a
// command does around its body.

#include "commands/result_encoding.hpp"
#include "events/announcer.hpp"
#include "events/payloads.hpp"
#include "platform/runtime/blocking_pool.hpp"
#include "platform/shell/app_handle.hpp"
#include "state/app_state.hpp"
#include "state/decoders.hpp"
#include "state/json_forms.hpp"

#include <benchmark/benchmark.h>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <string>

namespace {

using namespace scalvue;

// A page that only counts, so the figure is the native side's and not a recording's.
class CountingPage final : public platform::shell::PageSink {
  public:
    // Counts events and adds up their JSON sizes; update_axis_position divides the two to get
    // payload_bytes.
    platform::Result<void, std::string> send_event(std::string_view, std::string json) override {
        bytes += json.size();
        ++events;
        return {};
    }
    platform::Result<void, std::string> send_channel(std::uint32_t, std::string) override {
        return {};
    }
    platform::Result<void, std::string> settle(std::uint64_t, bool, std::string) override {
        return {};
    }
    std::size_t events = 0;
    std::size_t bytes = 0;
};

// Each iteration runs one coroutine of 1000 updates on a single-threaded context, cycling the axis
// as i % 8 so all eight get updates. Every value is distinct across rounds: in round 2, update 5
// sets 2005 × 1e-6 = 0.002005 metres. run drains the batch, and restart lets the next iteration
// run again.
void update_axis_position(benchmark::State& bench) {
    constexpr int kBatch = 1000;
    asio::io_context context(1);
    platform::runtime::BlockingPool blocking(1);
    auto page = std::make_shared<CountingPage>();
    auto app = platform::shell::AppHandle::create(page, context.get_executor(), blocking);
    app.mount_events(events::change_event_table());
    state::SharedAppState shared(state::AppState{state::default_axes(),
                                                 events::announce_through(app.emitter()),
                                                 std::nullopt, std::nullopt, 8});
    std::size_t round = 0;
    for (auto _ : bench) {
        asio::co_spawn(
            context,
            [&]() -> asio::awaitable<void> {
                for (int i = 0; i < kBatch; ++i) {
                    const double metres = static_cast<double>(round * kBatch + i) * 1e-6;
                    co_await state::update_axis_position(shared, static_cast<std::size_t>(i % 8),
                                                         metres);
                }
            },
            asio::detached);
        context.run();
        context.restart();
        ++round;
    }
    bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations()) * kBatch);
    // The average payload size per event; the check on the count guards the division.
    bench.counters["payload_bytes"] =
        page->events ? static_cast<double>(page->bytes) / static_cast<double>(page->events) : 0.0;
    // Each update is expected to produce exactly one event, so the total must be iterations ×
    // 1000.
    if (page->events != static_cast<std::size_t>(bench.iterations()) * kBatch) {
        bench.SkipWithError("not every update reached the page");
    }
}
BENCHMARK(update_axis_position)->UseRealTime();

// The argument of update_axis_linear_config as the page sends it: text in, decoded configuration
// out, as the command's parameter source does it.
void decode_linear_config_argument(benchmark::State& bench) {
    // The text is built once from the first default axis; only parsing and decoding are timed.
    const auto config = state::default_axes()[0].linear_config;
    const std::string text =
        nlohmann::ordered_json{{"axisIndex", 3},
                               {"linearConfig", state::linear_config_to_json(config)}}
            .dump();
    for (auto _ : bench) {
        // Parsing happens inside the loop, so the JSON text-to-tree cost is part of each figure,
        // as it is for the page's real calls.
        const auto payload = nlohmann::json::parse(text);
        auto decoded = state::deserialize_linear_config_argument(
            payload, "update_axis_linear_config", "linearConfig");
        // A failed decode ends the run with an error instead of timing a failure path.
        if (!decoded) {
            bench.SkipWithError("the argument did not decode");
            return;
        }
        benchmark::DoNotOptimize(decoded);
    }
    bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations()));
}
BENCHMARK(decode_linear_config_argument);

// Same shape as the configuration decode, for a plain text argument; here the result is not
// checked.
void decode_axis_name_argument(benchmark::State& bench) {
    const std::string text = R"({"axisIndex":3,"name":"Quill"})";
    for (auto _ : bench) {
        const auto payload = nlohmann::json::parse(text);
        auto decoded = state::deserialize_text_argument(payload, "update_axis_name", "name");
        benchmark::DoNotOptimize(decoded);
    }
    bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations()));
}
BENCHMARK(decode_axis_name_argument);

// The reply of get_axes: all eight axes as the page's JSON text.
void encode_get_axes_result(benchmark::State& bench) {
    // The input never changes, so every iteration encodes the same eight axes, and reply_bytes
    // holds the size of that one reply.
    const auto axes = state::default_axes();
    std::size_t bytes = 0;
    for (auto _ : bench) {
        const std::string text = commands::encode_result(axes).dump();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations()));
    bench.counters["reply_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(encode_get_axes_result);

}  // namespace

BENCHMARK_MAIN();
