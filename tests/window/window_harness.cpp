// The program composed for tests of its real window: the same application and shell, with the
// step driver playing a list of steps against the window once it exists (see
// platform/shell/gtk/testing/step_driver.hpp). It can show a test page of its own in place of the
// web UI and list a scripted device on a pseudo-terminal, and it reports the links handed to the
// opener on standard output instead of opening them.
//
//   scalvue-window-harness [--test-page] [--device] [--automation] [STEPS_FILE]
//
// --automation lets a WebDriver session drive the window (WebKitWebDriver starts the harness with
// it); without a steps file the window is left to that session.
//
// Steps of its own, besides the driver's ($PORT in a step is the device's port):
//   device-line <text>        the device sends the line
//   device-stream             the device sends position lines without pause from now on

#include "devices/device_scripts.hpp"
#include "platform/log/log.hpp"
#include "platform/serial/termios_port.hpp"
#include "platform/shell/gtk/testing/step_driver.hpp"
#include "startup/run.hpp"
#include "support/fake_serial.hpp"
#include "support/pty_simulator.hpp"
#include "test_page.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace driver = platform::shell::gtk::testing;
using orvex_hardware::testing::PtySimulator;

PtySimulator* start_device() {
    orvex_hardware::testing::PtyScript script;
    script.replies = orvex_hardware::devices::test::rilvane_v4_script();
    script.echo = true;
    script.baud = 19200;
    // Never destroyed: the process ends through _exit with the device thread still running.
    return new PtySimulator(std::move(script));
}

void stream_positions(PtySimulator* device) {
    std::thread([device] {
        for (unsigned i = 0;; ++i) {
            device->send_line(std::to_string(i % 1000) + ".125\tMM\t1");
            // The pause is the stream's pace, not a wait for anything.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    bool test_page = false;
    bool with_device = false;
    bool automation = false;
    std::string steps_file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--test-page") {
            test_page = true;
        } else if (arg == "--device") {
            with_device = true;
        } else if (arg == "--automation") {
            automation = true;
        } else if (!arg.starts_with("--")) {
            steps_file = arg;
        }
    }
    if (steps_file.empty() && !automation) {
        driver::say(
            "usage: scalvue-window-harness [--test-page] [--device] [--automation] [STEPS_FILE]");
        return 2;
    }
    if (!platform::log::install(platform::log::Config::from_environment())) {
        return 101;
    }

    scalvue::startup::RunOptions options;
    driver::CustomSteps custom;
    PtySimulator* device = with_device ? start_device() : nullptr;
    if (device) {
        options.startup.enumerator = std::make_shared<orvex_hardware::testing::FakeEnumerator>(
            std::vector{platform::serial::PortInfo::unknown(device->port_name())});
        options.startup.opener = std::make_shared<platform::serial::TermiosOpener>();
        custom["device-line"] = [device](const std::string& line) { device->send_line(line); };
        custom["device-stream"] = [device](const std::string&) { stream_positions(device); };
    }
    if (test_page) {
        options.assets = &scalvue::window_tests::test_page_assets();
    }
    options.allow_automation = automation;
    if (!steps_file.empty()) {
        auto steps = driver::read_steps(steps_file, {{"PORT", device ? device->port_name() : ""}});
        options.on_window_created = [steps = std::move(steps),
                                     custom](platform::shell::gtk::NativeWindow& native) {
            driver::play_steps(native, steps, custom);
        };
    }
    options.open_url = [](const std::string& url) {
        driver::say("OPENED " + url);
        driver::note_opened();
    };

    if (auto ran = scalvue::startup::run(std::move(options)); !ran) {
        std::fputs(
            ("Application experienced a fatal error: " + ran.error().debug_text() + "\n").c_str(),
            stderr);
        std::fflush(nullptr);
        ::_exit(101);
    }
    return 0;
}
