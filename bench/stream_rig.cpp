/*
 * Builds the rig behind the stream bench: a pseudo-terminal receiver that answers with the Rilvane
 * V4 script at a chosen baud, and the native system started on a temporary data directory with a
 * fake enumerator that lists only that terminal. ArrivalLog is the page; it timestamps position
 * and connection events for the bench to read from other threads. A StreamRig must be started
 * before connect is called. Streamer sends position_line(i) on its own thread at a fixed rate, and
 * line_of_event turns an event back into that i so each event can be paired with its line. The
 * remaining functions read thread CPU, process CPU and resident memory from the kernel.
 */
#include "stream_rig.hpp"

#include "devices/device_scripts.hpp"
#include "platform/serial/termios_port.hpp"
#include "support/fake_serial.hpp"

#include <fmt/format.h>
#include <sys/prctl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace scalvue::bench {

namespace {

// Distinct millimetres for this many lines in a row; the axis number adds eight times more.
constexpr std::size_t kDistinctValues = 100000;

// echo and paced are set on every receiver; only the baud changes between rigs.
orvex_hardware::testing::PtyScript receiver_script(std::uint32_t baud) {
    orvex_hardware::testing::PtyScript script;
    script.replies = orvex_hardware::devices::test::rilvane_v4_script();
    script.echo = true;
    script.baud = baud;
    script.paced = true;
    return script;
}

startup::StartupOptions options_for(const std::string& port_name,
                                    const std::filesystem::path& data_home) {
    startup::StartupOptions options;
    options.data_directory = [data_home] {
        return platform::Result<std::filesystem::path, std::string>(data_home);
    };
    options.enumerator = std::make_shared<orvex_hardware::testing::FakeEnumerator>(
        std::vector{platform::serial::PortInfo::unknown(port_name)});
    options.opener = std::make_shared<platform::serial::TermiosOpener>();
    return options;
}

// A failed clock read counts as zero time.
Clock::duration cpu_clock_time(clockid_t clock) {
    timespec now{};
    if (::clock_gettime(clock, &now) != 0) {
        return Clock::duration::zero();
    }
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

// The time is taken before the lock, so waiting for the lock is not counted as latency. The
// position count goes up even in count-only mode, and connection events are always kept; all other
// events are dropped.
platform::Result<void, std::string> ArrivalLog::send_event(std::string_view name,
                                                           std::string json) {
    const auto now = Clock::now();
    if (name == "axis-position-changed") {
        position_count_.fetch_add(1);
        if (!count_only_) {
            std::lock_guard lock(mutex_);
            positions_.push_back({now, std::move(json)});
        }
    } else if (name == "connected-port-changed") {
        std::lock_guard lock(mutex_);
        connections_.push_back({now, std::move(json)});
    }
    return {};
}

// Returns a copy made under the lock, so callers can scan it while the hardware side keeps
// appending.
std::vector<ArrivalLog::Arrival> ArrivalLog::positions() const {
    std::lock_guard lock(mutex_);
    return positions_;
}

std::vector<ArrivalLog::Arrival> ArrivalLog::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

// For index 12345: value 12345 gives "12.345\tMM\t2", since 12345 % 8 is 1.
std::string position_line(std::size_t index) {
    const std::size_t value = index % kDistinctValues;
    return fmt::format("{}.{:03}\tMM\t{}", value / 1000, value % 1000, index % 8 + 1);
}

// Parsing never throws: bad text gives a discarded value, which fails the object check. For index
// 12: linear 0.012 × 1000 rounds to 12, and the axis must be 12 % 8 = 4, one less than the axis
// number position_line wrote.
std::optional<std::size_t> line_of_event(const std::string& json) {
    const auto payload = nlohmann::json::parse(json, nullptr, false);
    if (!payload.is_object() || !payload["axis"].is_number() || !payload["linear"].is_number()) {
        return std::nullopt;
    }
    const auto axis = payload["axis"].get<std::size_t>();
    const auto value = std::llround(payload["linear"].get<double>() * 1000.0);
    if (axis >= 8 || value < 0 || static_cast<std::size_t>(value) >= kDistinctValues) {
        return std::nullopt;
    }
    // Only the first kDistinctValues lines are told apart; every figure run sends fewer.
    const auto index = static_cast<std::size_t>(value);
    if (index % 8 != axis) {
        return std::nullopt;
    }
    return index;
}

// The system run is built from the device's port name and the temporary home's path, so both must
// exist when run_ is built.
StreamRig::StreamRig(std::uint32_t baud, bool record_positions)
    : device_(receiver_script(baud)),
      run_(options_for(device_.port_name(), data_home_.path()), arrivals_, record_positions) {}

// The scan waits for two channel messages on the refresh and error channels, then stops task 1 and
// waits for its settle. start returns false if either the scan or the units update fails.
bool StreamRig::start() {
    if (!run_.wait_until_started()) {
        return false;
    }
    // The start-up starts the hardware thread last, just before it registers the hardware state.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        hardware_tid_ = std::max(hardware_tid_, std::atoi(task.path().filename().c_str()));
    }
    const auto poll = run_.start("poll_available_ports",
                                 {{"onRefresh", "__CHANNEL__:1"}, {"onError", "__CHANNEL__:2"}});
    const bool scanned =
        integration::eventually([&] { return run_.page().channel_messages().size() >= 2; });
    (void)run_.invoke("stop_task", {{"id", 1}});
    (void)run_.await_settle(poll);
    // Axis 3 starts as an angle; every axis must report the millimetres its line carried.
    return scanned && run_.invoke("update_axis_units", {{"axisIndex", 2}, {"units", "mm"}});
}

// The connection and axis-status counts taken before asking mark where the new events begin. The
// result is the time from the request to the first new connection event, and connect then waits
// for eight further axis-status events.
std::optional<Clock::duration> StreamRig::connect() {
    const std::size_t seen = arrivals_->connections().size();
    const std::size_t statuses = run_.event_count("axis-status-changed");
    const auto asked = Clock::now();
    if (!run_.invoke("connect_to_port", {{"port", device_.port_name()}})) {
        return std::nullopt;
    }
    std::optional<ArrivalLog::Arrival> answer;
    (void)integration::eventually([&] {
        const auto connections = arrivals_->connections();
        if (connections.size() > seen) {
            answer = connections[seen];
        }
        return answer.has_value();
    });
    if (!answer) {
        return std::nullopt;
    }
    last_connect_took_ = answer->at - asked;
    // A failed open announces the port as null.
    const auto payload = nlohmann::json::parse(answer->json, nullptr, false);
    if (!payload.is_object() || payload["port"].is_null()) {
        return std::nullopt;
    }
    (void)integration::eventually(
        [&] { return run_.event_count("axis-status-changed") >= statuses + 8; });
    return answer->at - asked;
}

// A count of 0 streams until stop and records no line ends. The thread holds device and arrivals
// by reference, so both must outlive the Streamer.
Streamer::Streamer(orvex_hardware::testing::PtySimulator& device, double lines_per_second,
                   std::size_t count, const ArrivalLog& arrivals) {
    line_ends_.reserve(count);
    thread_ = std::thread(
        [&, lines_per_second, count] { run(device, lines_per_second, count, arrivals); });
}

// Stopping and joining here keeps the thread from running after its Streamer is gone.
Streamer::~Streamer() {
    stop();
    join();
}

void Streamer::stop() {
    stopping_ = true;
}

void Streamer::join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void Streamer::run(orvex_hardware::testing::PtySimulator& device, double lines_per_second,
                   std::size_t count, const ArrivalLog& arrivals) {
    // The default slack of 50 microseconds is most of a byte's time at 115200 baud.
    (void)::prctl(PR_SET_TIMERSLACK, 1UL);
    const std::size_t events_before = arrivals.position_count();
    const auto period = std::chrono::duration<double>(1.0 / lines_per_second);
    const auto first = Clock::now();
    for (std::size_t i = 0; !stopping_ && (count == 0 || i < count); ++i) {
        std::this_thread::sleep_until(
            first + std::chrono::duration_cast<Clock::duration>(period * static_cast<double>(i)));
        device.send_line(position_line(i));
        if (count != 0) {
            line_ends_.push_back(Clock::now());
        }
        sent_.store(i + 1);
        const std::size_t emitted = arrivals.position_count() - events_before;
        largest_backlog_ = std::max(largest_backlog_, i + 1 - std::min(emitted, i + 1));
    }
}

std::optional<Clock::duration> thread_cpu_time(int tid) {
    // The kernel's CPU clock of any thread of ours by its id (what pthread_getcpuclockid builds
    // from a pthread_t): the id inverted, shifted by three, flagged per-thread and scheduled time.
    const auto clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6U);
    timespec probe{};
    // The probe lets a failed read return nothing instead of zero.
    if (::clock_gettime(clock, &probe) != 0) {
        return std::nullopt;
    }
    return cpu_clock_time(clock);
}

Clock::duration process_cpu_time() {
    return cpu_clock_time(CLOCK_PROCESS_CPUTIME_ID);
}

// Takes the kilobyte number after "VmRSS:"; strtoull skips the spaces before it. Returns 0 when
// the line is not found.
std::size_t resident_kilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            return std::strtoull(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

}  // namespace scalvue::bench
