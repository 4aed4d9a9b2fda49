// One simulated device of a family on a pseudo-terminal, driven by an end-to-end test through
// standard input: it answers the family's opening exchange, streams the positions the test asks
// for, and tells every command line it received. It ends, and so closes its pty, on "quit" or
// when its input closes, so a test can take a device away as a person pulls a cable.
//
//   scalvue-device-sim --family rilvane-v4|daskel-v3|rilvane-v3 [--link PATH] [--status TEXT]
//                      [--stamps PATH]
//
// With --stamps, every streamed position line is also written to PATH as the wall-clock time
// (CLOCK_REALTIME, nanoseconds) at which the line was complete on the pty, a tab and the line:
// a benchmark matches what the page shows against it.
//
// First line out: "port PATH" (the link when given, else the pty's own name). Then one answer
// line per command line in:
//   move AXIS START_MM STEP_MM   the axis (1-based) reports START, then one step further each tick
//   hold AXIS MM                 the axis reports MM each tick, standing still
//   stop AXIS                    the axis reports nothing more
//   line TEXT                    sends TEXT as one line, once (a status report, say)
//   tick MS                      streams every MS milliseconds (1 to 1000) from now on
//   commands                     answers "commands " and a JSON list of every command received
//   quit                         answers "ok" and ends
// Every other answer is "ok", or "error " and the reason. A tick is 50 ms unless told otherwise.

#include "simulator/family.hpp"
#include "support/pty_simulator.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using orvex_hardware::testing::PtySimulator;
using scalvue::e2e::Family;

constexpr int kDeviceNiceness = -10;

constexpr std::chrono::milliseconds kTick{50};
constexpr int kLongestTickMs = 1000;

struct Options {
    Family family;
    std::optional<std::filesystem::path> link;
    std::optional<std::string> status;
    std::optional<std::filesystem::path> stamps;
};

[[noreturn]] void usage(const std::string& problem) {
    std::fprintf(stderr,
                 "scalvue-device-sim: %s\nusage: scalvue-device-sim --family "
                 "rilvane-v4|daskel-v3|rilvane-v3 [--link PATH] [--status TEXT] "
                 "[--stamps PATH]\n",
                 problem.c_str());
    std::exit(2);
}

Options parse_options(int argc, char** argv) {
    std::optional<Family> family;
    Options options{};
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) {
            usage(flag + " needs a value");
        }
        const std::string value = argv[++i];
        if (flag == "--family") {
            family = scalvue::e2e::family_named(value);
            if (!family) {
                usage("unknown family " + value);
            }
        } else if (flag == "--link") {
            options.link = value;
        } else if (flag == "--status") {
            options.status = value;
        } else if (flag == "--stamps") {
            options.stamps = value;
        } else {
            usage("unknown option " + flag);
        }
    }
    if (!family) {
        usage("--family is required");
    }
    options.family = *family;
    return options;
}

// Points `link` at `target`, replacing whatever it was: a restarted test device keeps its path
// although the new pty has a new name.
void replace_link(const std::filesystem::path& link, const std::string& target) {
    std::filesystem::path staged = link;
    staged += fmt::format(".{}", ::getpid());
    std::filesystem::remove(staged);
    std::filesystem::create_symlink(target, staged);
    std::filesystem::rename(staged, link);
}

// Where each streamed line was complete, for a benchmark to match the page against.
class StampLog {
  public:
    explicit StampLog(const std::optional<std::filesystem::path>& path) {
        if (path) {
            file_.open(*path, std::ios::out | std::ios::trunc);
            if (!file_) {
                throw std::runtime_error("cannot write " + path->string());
            }
        }
    }

    void stamp(const std::string& line) {
        if (!file_.is_open()) {
            return;
        }
        // The page's clock is the wall clock too, so the two can be compared across processes.
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        file_ << (std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec) << '\t' << line << '\n';
    }

    // Once per tick, so that a reader sees every line of the ticks that have passed.
    void flush() {
        if (file_.is_open()) {
            file_.flush();
        }
    }

  private:
    std::ofstream file_;
};

// Position lines of the streamed axes, one per axis per tick, on a thread of their own.
class Streamer {
  public:
    Streamer(PtySimulator& device, StampLog& stamps)
        : device_(device), stamps_(stamps), thread_([this] { run(); }) {}

    ~Streamer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void move(int axis, double start_mm, double step_mm) {
        std::lock_guard lock(mutex_);
        axes_[axis] = {start_mm, step_mm};
    }

    void stop(int axis) {
        std::lock_guard lock(mutex_);
        axes_.erase(axis);
    }

    void set_tick(std::chrono::milliseconds tick) {
        {
            std::lock_guard lock(mutex_);
            tick_ = tick;
            next_tick_ = std::chrono::steady_clock::now() + tick;
        }
        wake_.notify_all();
    }

  private:
    struct Axis {
        double position_mm;
        double step_mm;
    };

    void run() {
        std::unique_lock lock(mutex_);
        next_tick_ = std::chrono::steady_clock::now() + tick_;
        for (;;) {
            // Ticks keep to a schedule, so the rate holds however long sending takes; after a
            // stall (a loaded machine) the schedule starts again instead of making up in a burst.
            const auto due = next_tick_;
            if (wake_.wait_until(lock, due, [&] { return stopping_ || next_tick_ != due; })) {
                if (stopping_) {
                    return;
                }
                continue;
            }
            const auto now = std::chrono::steady_clock::now();
            next_tick_ = now - due > tick_ ? now + tick_ : due + tick_;
            // Value, units and axis, split by tabs: the position line of every family as the
            // opening exchange sets it up.
            std::vector<std::string> lines;
            for (auto& [axis, state] : axes_) {
                lines.push_back(fmt::format("{:.4f}\tMM\t{}", state.position_mm, axis));
                state.position_mm += state.step_mm;
            }
            lock.unlock();
            // A line that finds the terminal full (nobody reads the port) is lost, as on a real
            // line without flow control: the device never waits for a reader.
            for (const std::string& line : lines) {
                if (device_.offer_line(line)) {
                    stamps_.stamp(line);
                }
            }
            stamps_.flush();
            lock.lock();
        }
    }

    PtySimulator& device_;
    StampLog& stamps_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::chrono::milliseconds tick_ = kTick;
    std::chrono::steady_clock::time_point next_tick_;
    std::map<int, Axis> axes_;
    std::thread thread_;
};

// Answers one control line; false once the device is to end.
bool handle(const std::string& line, PtySimulator& device, Streamer& streamer, Family family) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    const auto axis_word = [&]() -> std::optional<int> {
        int axis = 0;
        if (!(words >> axis) || axis < 1 || axis > scalvue::e2e::axis_count(family)) {
            return std::nullopt;
        }
        return axis;
    };
    const auto answer = [](const std::string& text) { std::cout << text << std::endl; };

    if (verb == "quit") {
        answer("ok");
        return false;
    }
    if (verb == "commands") {
        answer("commands " + nlohmann::json(device.commands()).dump());
        return true;
    }
    if (verb == "line") {
        std::string text;
        std::getline(words >> std::ws, text);
        device.send_line(text);
        answer("ok");
        return true;
    }
    if (verb == "tick") {
        int milliseconds = 0;
        if (!(words >> milliseconds) || milliseconds < 1 || milliseconds > kLongestTickMs) {
            answer("error tick must be 1 to 1000 ms");
            return true;
        }
        streamer.set_tick(std::chrono::milliseconds(milliseconds));
        answer("ok");
        return true;
    }
    if (verb == "move" || verb == "hold" || verb == "stop") {
        const std::optional<int> axis = axis_word();
        if (!axis) {
            answer("error axis out of range for this device");
            return true;
        }
        if (verb == "stop") {
            streamer.stop(*axis);
            answer("ok");
            return true;
        }
        double start = 0;
        double step = 0;
        if (!(words >> start) || (verb == "move" && !(words >> step))) {
            answer("error missing position");
            return true;
        }
        streamer.move(*axis, start, step);
        answer("ok");
        return true;
    }
    answer("error unknown command " + verb);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse_options(argc, argv);
    // A real device answers within a millisecond, and the link gives up after about a tenth of a
    // second. Competing with WebKit for two cores, the simulator could miss that, so it runs
    // ahead of the rest where the system allows it (as root). Set before any thread starts, since
    // each thread keeps the niceness it was started with.
    (void)::setpriority(PRIO_PROCESS, 0, kDeviceNiceness);
    PtySimulator device(scalvue::e2e::family_script(options.family, options.status));
    std::string path = device.port_name();
    if (options.link) {
        try {
            replace_link(*options.link, device.port_name());
        } catch (const std::filesystem::filesystem_error& error) {
            std::fprintf(stderr, "scalvue-device-sim: %s\n", error.what());
            return 1;
        }
        path = options.link->string();
    }
    std::cout << "port " << path << std::endl;
    std::optional<StampLog> stamps;
    try {
        stamps.emplace(options.stamps);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "scalvue-device-sim: %s\n", error.what());
        return 1;
    }
    {
        Streamer streamer(device, *stamps);
        for (std::string line; std::getline(std::cin, line);) {
            if (!line.empty() && !handle(line, device, streamer, options.family)) {
                break;
            }
        }
        // A line half out on a full terminal would wait for a reader for ever; the stream
        // stops, as a cable pulled, whoever reads.
        device.unplug();
    }
    // The link goes with the device, unless a newer device has taken the path over meanwhile.
    std::error_code ignored;
    if (options.link &&
        std::filesystem::read_symlink(*options.link, ignored) == device.port_name()) {
        std::filesystem::remove(*options.link, ignored);
    }
    return 0;
}
