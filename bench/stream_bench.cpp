// The road from scale to screen under load: a Rilvane V4 receiver on a pseudo-terminal paced at
// its baud rate streams position lines over eight axes, and the native side, composed as at
// start-up, turns them into "axis-position-changed" events. Prints tables; asserts nothing.
//
// Usage: stream_bench sweep [seconds per rate]   lines sent vs events, latency, backlog
//        stream_bench connect                    opening while the receiver already streams
//        stream_bench cpu [seconds]              hardware thread idle and at 800 lines/s
//        stream_bench rss [minutes]              resident memory while streaming 800 lines/s

#include "stream_rig.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using scalvue::bench::Clock;
using scalvue::bench::Streamer;
using scalvue::bench::StreamRig;

constexpr std::uint32_t kFastBaud = 115200;
constexpr std::uint32_t kSlowBaud = 9600;

// Converts a clock span to fractional milliseconds for the tables.
double milliseconds(Clock::duration span) {
    return std::chrono::duration<double, std::milli>(span).count();
}

// The nearest rank: p × (n − 1) + 0.5 truncated, so for 101 sorted values p99 picks index 99. An
// empty list gives 0, so a case with no matched events still prints a row.
double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) {
        return 0.0;
    }
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(rank, sorted.size() - 1)];
}

// Waits until `expected` events have come, or none came for `quiet`.
void wait_for_events(const scalvue::bench::ArrivalLog& arrivals, std::size_t expected,
                     Clock::duration quiet) {
    // Checks every 20 ms. The quiet window restarts each time the count moves, so a slow but
    // steady trickle of events keeps the wait going.
    std::size_t last = arrivals.position_count();
    auto last_change = Clock::now();
    while (arrivals.position_count() < expected && Clock::now() - last_change < quiet) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (const std::size_t now = arrivals.position_count(); now != last) {
            last = now;
            last_change = Clock::now();
        }
    }
}

// Prints which of the two steps failed, then returns false.
bool start_and_connect(StreamRig& rig) {
    if (!rig.start()) {
        std::fprintf(stderr, "stream_bench: the scan did not find the receiver\n");
        return false;
    }
    if (!rig.connect()) {
        std::fprintf(stderr, "stream_bench: the receiver did not connect\n");
        return false;
    }
    return true;
}

int sweep(double seconds) {
    struct Case {
        std::uint32_t baud;
        double rate;
    };
    // Seven cases: five rates at 115200 baud and two at 9600 baud, each run on a fresh rig so one
    // case's backlog never reaches the next.
    const std::vector<Case> cases{{kFastBaud, 10},  {kFastBaud, 50},  {kFastBaud, 100},
                                  {kFastBaud, 400}, {kFastBaud, 800}, {kSlowBaud, 40},
                                  {kSlowBaud, 60}};
    std::printf(
        "| baud | lines/s asked | lines/s sent | lines sent | events | lost | "
        "p50 ms | p99 ms | max ms | largest backlog (lines) |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Case& c : cases) {
        StreamRig rig(c.baud);
        if (!start_and_connect(rig)) {
            return 1;
        }
        // Let the opening's last replies and the first idle polls pass.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Events already logged by then are skipped below, so only the streamed lines count.
        const std::size_t before = rig.arrivals().positions().size();
        // For example, 100 lines/s over the default 5 s gives 500 lines.
        const auto count = static_cast<std::size_t>(c.rate * seconds);
        Streamer streamer(rig.device(), c.rate, count, rig.arrivals());
        streamer.join();
        wait_for_events(rig.arrivals(), rig.arrivals().position_count() + count,
                        std::chrono::seconds(2));

        const auto& ends = streamer.line_ends();
        const auto arrivals = rig.arrivals().positions();
        // seen marks lines already matched, so a repeated event for the same line adds no second
        // latency.
        std::vector<bool> seen(ends.size(), false);
        std::vector<double> latencies;
        // Events whose text maps to no sent line are skipped; those lines count as lost, since
        // lost is the lines sent minus the lines matched.
        for (std::size_t i = before; i < arrivals.size(); ++i) {
            const auto line = scalvue::bench::line_of_event(arrivals[i].json);
            if (!line || *line >= ends.size() || seen[*line]) {
                continue;
            }
            seen[*line] = true;
            // The clamp to zero covers an event stamped before the streamer records its line's
            // end, which is taken only after send_line returns.
            latencies.push_back(std::max(0.0, milliseconds(arrivals[i].at - ends[*line])));
        }
        std::sort(latencies.begin(), latencies.end());
        // n line ends span n − 1 intervals: 500 ends spread over 4.99 s give about 100 lines/s.
        const double sent_rate =
            ends.size() > 1 ? static_cast<double>(ends.size() - 1) /
                                  std::chrono::duration<double>(ends.back() - ends.front()).count()
                            : 0.0;
        std::printf("| %u | %.0f | %.1f | %zu | %zu | %zu | %.2f | %.2f | %.2f | %zu |\n", c.baud,
                    c.rate, sent_rate, ends.size(), arrivals.size() - before,
                    ends.size() - latencies.size(), percentile(latencies, 0.50),
                    percentile(latencies, 0.99), latencies.empty() ? 0.0 : latencies.back(),
                    streamer.largest_backlog());
        std::fflush(stdout);
    }
    return 0;
}

// Each rate gets a fresh rig and is started but not yet connected, so the opening meets a receiver
// that is already streaming.
int connect_while_streaming() {
    std::printf(
        "| lines/s already streaming | open | time to the connection event (or the failure) ms | "
        "position events in the next second |\n");
    std::printf("|---:|---|---:|---:|\n");
    for (const double rate : {0.0, 50.0, 100.0, 400.0, 800.0}) {
        StreamRig rig(kFastBaud);
        if (!rig.start()) {
            std::fprintf(stderr, "stream_bench: the scan did not find the receiver\n");
            return 1;
        }
        std::optional<Streamer> streamer;
        // A count of 0 streams until stop; the 300 ms pause lets the stream get going before the
        // opening begins.
        if (rate > 0) {
            streamer.emplace(rig.device(), rate, 0, rig.arrivals());
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        const auto took = rig.connect();
        // Position events after the connection are counted for one second, which shows whether the
        // stream keeps flowing after the opening.
        const std::size_t after_open = rig.arrivals().position_count();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const std::size_t flowing = rig.arrivals().position_count() - after_open;
        if (streamer) {
            streamer->stop();
            streamer->join();
        }
        if (took) {
            std::printf("| %.0f | succeeded | %.0f | %zu |\n", rate, milliseconds(*took), flowing);
        } else {
            // A failed connect reports last_connect_took, which connect sets only once a
            // connection event arrived; without that event the value is whatever an earlier call
            // left.
            std::printf("| %.0f | failed | %.0f | %zu |\n", rate,
                        milliseconds(rig.last_connect_took()), flowing);
        }
        std::fflush(stdout);
    }
    return 0;
}

int cpu(double seconds) {
    StreamRig rig(kFastBaud);
    if (!rig.start()) {
        return 1;
    }
    if (!rig.connect()) {
        return 1;
    }
    // The hardware thread id that start found, read before the one-second settle.
    const int tid = rig.hardware_thread();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto window = std::chrono::duration<double>(seconds);
    // Samples thread and process CPU time around one window. Each figure is CPU time over wall
    // time, so the process figure can pass 100 % when several threads are busy. A failed thread
    // read counts as zero.
    const auto measure = [&](const char* what, double rate) {
        const auto thread_before = scalvue::bench::thread_cpu_time(tid).value_or(Clock::duration{});
        const auto process_before = scalvue::bench::process_cpu_time();
        const auto began = Clock::now();
        std::optional<Streamer> streamer;
        if (rate > 0) {
            streamer.emplace(rig.device(), rate, 0, rig.arrivals());
        }
        std::this_thread::sleep_for(window);
        const auto elapsed = Clock::now() - began;
        const auto thread_used =
            scalvue::bench::thread_cpu_time(tid).value_or(Clock::duration{}) - thread_before;
        const auto process_used = scalvue::bench::process_cpu_time() - process_before;
        if (streamer) {
            streamer->stop();
            streamer->join();
        }
        std::printf("| %s | %.2f %% | %.2f %% |\n", what,
                    100.0 * milliseconds(thread_used) / milliseconds(elapsed),
                    100.0 * milliseconds(process_used) / milliseconds(elapsed));
        std::fflush(stdout);
    };
    std::printf(
        "| state | hardware thread (of one core) | whole process incl. simulated "
        "device (of one core) |\n");
    std::printf("|---|---:|---:|\n");
    measure("connected, idle", 0);
    measure("streaming 800 lines/s", 800);
    return 0;
}

int rss(double minutes) {
    // Positions are not recorded and the log only counts them, so the log does not add to the
    // memory being measured.
    StreamRig rig(kFastBaud, false);
    rig.arrivals().count_only();
    if (!start_and_connect(rig)) {
        return 1;
    }
    std::printf("| minutes streaming 800 lines/s | RSS MB | lines sent | position events |\n");
    std::printf("|---:|---:|---:|---:|\n");
    // Prints one row with the current resident size in MB and the lines and events counted so far.
    const auto row = [&](double at, std::size_t sent) {
        std::printf("| %.0f | %.1f | %zu | %zu |\n", at,
                    static_cast<double>(scalvue::bench::resident_kilobytes()) / 1024.0, sent,
                    rig.arrivals().position_count());
        std::fflush(stdout);
    };
    row(0, 0);
    Streamer streamer(rig.device(), 800, 0, rig.arrivals());
    const auto began = Clock::now();
    // Sleeping until a fixed offset from the start keeps the rows on whole minutes, without drift.
    // minutes is truncated: 2.5 prints rows for minutes 1 and 2.
    for (int minute = 1; minute <= static_cast<int>(minutes); ++minute) {
        std::this_thread::sleep_until(began + std::chrono::minutes(minute));
        row(minute, streamer.sent());
    }
    streamer.stop();
    streamer.join();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    // A missing, unparsable or non-positive amount becomes 0, and each mode then uses its default.
    const double amount = argc > 2 ? std::strtod(argv[2], nullptr) : 0.0;
    if (mode == "sweep") {
        return sweep(amount > 0 ? amount : 5.0);
    }
    if (mode == "connect") {
        return connect_while_streaming();
    }
    if (mode == "cpu") {
        return cpu(amount > 0 ? amount : 10.0);
    }
    if (mode == "rss") {
        return rss(amount > 0 ? amount : 10.0);
    }
    // Any other mode prints the usage and exits with 2.
    std::fprintf(stderr,
                 "usage: stream_bench sweep [seconds] | connect | cpu [seconds] | "
                 "rss [minutes]\n");
    return 2;
}
