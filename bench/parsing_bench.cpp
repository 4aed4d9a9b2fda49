// Line parsing of each device family: one poll per line, as the hardware task polls a streaming
// device, over an in-memory port that hands over one line per read. Lines per second for position
// lines, setting replies and noise (echoes, blank lines, text no parser knows).

#include "devices/device_scripts.hpp"
#include "orvex_hardware/devices/daskel_v3.hpp"
#include "orvex_hardware/devices/rilvane_v3.hpp"
#include "orvex_hardware/devices/rilvane_v4.hpp"
#include "support/fake_serial.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace orvex_hardware;
using orvex_hardware::testing::FakeDevice;
using orvex_hardware::testing::FakePort;

// Lines fed to a port once its device is open, one per read, each read followed by a silent one
// so that every poll's read ends as it would on a line that paused.
struct LineFeed {
    std::vector<std::string> lines;
    std::size_t next = 0;
    bool active = false;
    bool pause_next = false;
};

class FeedPort final : public platform::serial::Port {
  public:
    FeedPort(std::shared_ptr<FakeDevice> device, std::uint32_t baud, std::shared_ptr<LineFeed> feed)
        : opening_(std::move(device), baud), feed_(std::move(feed)) {}

    platform::Result<std::size_t, platform::serial::IoError> read(
        std::span<std::uint8_t> into) override {
        if (!feed_->active) {
            return opening_.read(into);
        }
        if (feed_->pause_next) {
            feed_->pause_next = false;
            return platform::err(orvex_hardware::testing::read_timeout());
        }
        const std::string& line = feed_->lines[feed_->next];
        feed_->next = (feed_->next + 1) % feed_->lines.size();
        feed_->pause_next = true;
        const std::size_t count = std::min(line.size(), into.size());
        std::memcpy(into.data(), line.data(), count);
        return count;
    }
    platform::Result<void, platform::serial::IoError> write_all(
        std::span<const std::uint8_t> bytes) override {
        return opening_.write_all(bytes);
    }
    platform::Result<void, platform::serial::IoError> drain() override { return opening_.drain(); }

  private:
    FakePort opening_;
    std::shared_ptr<LineFeed> feed_;
};

struct Family {
    devices::test::Script script;
    const char* line_end;
};

template <class Device>
Family family_of();
template <>
Family family_of<devices::rilvane_v4::RilvaneV4Device>() {
    return {devices::test::rilvane_v4_script(), "\n"};
}
template <>
Family family_of<devices::daskel_v3::DaskelV3Device>() {
    return {devices::test::daskel_v3_script(), "\n"};
}
template <>
Family family_of<devices::rilvane_v3::RilvaneV3Device>() {
    return {devices::test::rilvane_v3_script(), "\r"};
}

enum class Kind { Positions, Replies, Noise };

// Position lines over every axis the family has; the Daskel V3 multiplexer has three and reports
// no units.
template <class Device>
std::vector<std::string> lines_of(Kind kind, const Family& family) {
    std::vector<std::string> lines;
    constexpr bool kMultiplexer = std::is_same_v<Device, devices::daskel_v3::DaskelV3Device>;
    switch (kind) {
        case Kind::Positions:
            for (int i = 0; i < 64; ++i) {
                const int axis = kMultiplexer ? i % 3 + 1 : i % 8 + 1;
                lines.push_back(kMultiplexer
                                    ? fmt::format("{}.{:03}\t{}", i, i * 7 % 1000, axis)
                                    : fmt::format("-{}.{:03}\tMM\t{}", i, i * 7 % 1000, axis));
            }
            break;
        case Kind::Replies:
            // What the device answers to the opening's questions, as it also answers later.
            for (const auto& [command, reply] : family.script) {
                if (reply.find_first_of("\r\n") == std::string::npos && command != "v") {
                    lines.push_back(reply);
                }
            }
            break;
        case Kind::Noise:
            lines = {"r 3", "", "   ", "ERR 17 checksum", "Hello from the receiver", "#*#*#*"};
            break;
    }
    for (auto& line : lines) {
        line += family.line_end;
    }
    return lines;
}

template <class Device>
void poll_lines(benchmark::State& state, Kind kind) {
    const Family family = family_of<Device>();
    auto device = std::make_shared<FakeDevice>();
    devices::test::add_replies(*device, family.script, family.line_end);
    auto feed = std::make_shared<LineFeed>();
    feed->lines = lines_of<Device>(kind, family);
    orvex_hardware::testing::FakeOpener opener;
    opener.add("bench", [device, feed](std::uint32_t baud) {
        return platform::Result<std::unique_ptr<platform::serial::Port>,
                                platform::serial::OpenError>(
            std::make_unique<FeedPort>(device, baud, feed));
    });
    auto opened = Device::open(opener, "bench", SerialBaudRate::B19200);
    if (!opened) {
        state.SkipWithError("the device did not open");
        return;
    }
    // Drop what the opening left behind before feeding.
    while (device->has_pending_input()) {
        (void)opened->poll();
    }
    feed->active = true;
    std::size_t errors = 0;
    for (auto _ : state) {
        auto polled = opened->poll();
        errors += polled ? 0 : 1;
        benchmark::DoNotOptimize(polled);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["errors"] = static_cast<double>(errors);
}

using devices::daskel_v3::DaskelV3Device;
using devices::rilvane_v3::RilvaneV3Device;
using devices::rilvane_v4::RilvaneV4Device;

void rilvane_v4(benchmark::State& state, Kind kind) {
    poll_lines<RilvaneV4Device>(state, kind);
}
void daskel_v3(benchmark::State& state, Kind kind) {
    poll_lines<DaskelV3Device>(state, kind);
}
void rilvane_v3(benchmark::State& state, Kind kind) {
    poll_lines<RilvaneV3Device>(state, kind);
}

BENCHMARK_CAPTURE(rilvane_v4, positions, Kind::Positions);
BENCHMARK_CAPTURE(rilvane_v4, replies, Kind::Replies);
BENCHMARK_CAPTURE(rilvane_v4, noise, Kind::Noise);
BENCHMARK_CAPTURE(daskel_v3, positions, Kind::Positions);
BENCHMARK_CAPTURE(daskel_v3, replies, Kind::Replies);
BENCHMARK_CAPTURE(daskel_v3, noise, Kind::Noise);
BENCHMARK_CAPTURE(rilvane_v3, positions, Kind::Positions);
BENCHMARK_CAPTURE(rilvane_v3, replies, Kind::Replies);
BENCHMARK_CAPTURE(rilvane_v3, noise, Kind::Noise);

}  // namespace

BENCHMARK_MAIN();
