// The end-to-end harness: the program composed for WebDriver. It is the same application as
// `scalvue`, with two differences only: WebKit automation is allowed, so WebKitWebDriver can
// drive the window, and the serial ports are only those a test names in SCALVUE_TEST_PORTS.

#include "harness/test_ports.hpp"
#include "platform/log/log.hpp"
#include "startup/run.hpp"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

[[noreturn]] void stop(const std::string& line) {
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(nullptr);
    ::_exit(scalvue::startup::kFatalExitStatus);
}

}  // namespace

int main() {
    if (auto installed = platform::log::install(platform::log::Config::from_environment());
        !installed) {
        stop("Unable to install global subscriber: " + installed.error());
    }
    scalvue::startup::RunOptions options;
    options.allow_automation = true;
    options.startup.enumerator = std::make_shared<scalvue::e2e::TestPortEnumerator>(
        scalvue::e2e::TestPortEnumerator::from_environment());
    if (auto ran = scalvue::startup::run(std::move(options)); !ran) {
        stop("Application experienced a fatal error: " + ran.error().debug_text());
    }
    return 0;
}
