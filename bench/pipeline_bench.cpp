// The latency of the position pipeline: from a position line written by a scripted device on a
// pseudo-terminal to the "axis-position-changed" event handed to the page. The system is composed
// as at start-up (database, state, persistence, hardware task over termios); lines are sent one
// at a time, each after the event of the one before, so the figures are single round trips, not
// throughput. Usage: pipeline_bench [samples]

#include "devices/device_scripts.hpp"
#include "platform/serial/termios_port.hpp"
#include "platform/testing/temp_dir.hpp"
#include "support/fake_serial.hpp"
#include "support/pty_simulator.hpp"
#include "support/system_run.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using scalvue::integration::SystemRun;

// Notes when each position event reaches the page.
class PositionClock final : public platform::shell::PageSink {
  public:
    platform::Result<void, std::string> send_event(std::string_view name, std::string) override {
        if (name == "axis-position-changed") {
            const auto now = Clock::now();
            std::lock_guard lock(mutex_);
            arrivals_.push_back(now);
            arrived_.notify_all();
        }
        return {};
    }
    platform::Result<void, std::string> send_channel(std::uint32_t, std::string) override {
        return {};
    }
    platform::Result<void, std::string> settle(std::uint64_t, bool, std::string) override {
        return {};
    }

    // The arrival time of event number `index` (from 0); false when it did not come in time.
    bool wait_for(std::size_t index, Clock::time_point& arrival) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, scalvue::integration::kGuard,
                               [&] { return arrivals_.size() > index; })) {
            return false;
        }
        arrival = arrivals_[index];
        return true;
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Clock::time_point> arrivals_;
};

double percentile(const std::vector<double>& sorted, double p) {
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(rank, sorted.size() - 1)];
}

int fail(const char* what) {
    std::fprintf(stderr, "pipeline_bench: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t samples = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000;
    if (samples == 0) {
        return fail("the number of samples must be a positive number");
    }

    orvex_hardware::testing::PtyScript script;
    script.replies = orvex_hardware::devices::test::rilvane_v4_script();
    script.echo = true;
    script.baud = 19200;
    orvex_hardware::testing::PtySimulator device(std::move(script));
    auto enumerator = std::make_shared<orvex_hardware::testing::FakeEnumerator>(
        std::vector{platform::serial::PortInfo::unknown(device.port_name())});

    platform::testing::TempDir data_home;
    scalvue::startup::StartupOptions options;
    options.data_directory = [home = data_home.path()] {
        return platform::Result<std::filesystem::path, std::string>(home);
    };
    options.enumerator = enumerator;
    options.opener = std::make_shared<platform::serial::TermiosOpener>();
    auto clock = std::make_shared<PositionClock>();
    SystemRun run(std::move(options), clock);
    if (!run.wait_until_started()) {
        return fail("the start-up did not finish");
    }

    const auto poll = run.start("poll_available_ports",
                                {{"onRefresh", "__CHANNEL__:1"}, {"onError", "__CHANNEL__:2"}});
    if (!scalvue::integration::eventually(
            [&] { return run.page().channel_messages().size() >= 2; })) {
        return fail("the port scan did not report");
    }
    (void)run.invoke("stop_task", {{"id", 1}});
    (void)run.await_settle(poll);
    if (!run.invoke("connect_to_port", {{"port", device.port_name()}}) ||
        !run.next_event("connected-port-changed")) {
        return fail("the device did not connect");
    }

    std::vector<double> micros;
    micros.reserve(samples);
    for (std::size_t i = 0; i < samples; ++i) {
        const std::string line = fmt::format("{}.{:03}\tMM\t1", i / 1000, i % 1000);
        const auto sent = Clock::now();
        device.send_line(line);
        Clock::time_point arrival;
        if (!clock->wait_for(i, arrival)) {
            return fail("a position event did not arrive");
        }
        micros.push_back(std::chrono::duration<double, std::micro>(arrival - sent).count());
    }

    std::sort(micros.begin(), micros.end());
    std::printf("pty line -> axis-position-changed, %zu samples (microseconds)\n", samples);
    std::printf("  min %.1f  p50 %.1f  p90 %.1f  p99 %.1f  max %.1f\n", micros.front(),
                percentile(micros, 0.50), percentile(micros, 0.90), percentile(micros, 0.99),
                micros.back());
    return 0;
}
