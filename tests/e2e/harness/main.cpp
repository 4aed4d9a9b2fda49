// The end-to-end harness: the program composed for WebDriver. It is the same application as
// `scalvue`, with two differences only: WebKit automation is allowed, so WebKitWebDriver can
// drive the window, and the serial ports are only those a test names in SCALVUE_TEST_PORTS.

#include "harness/test_ports.hpp"
#include "startup/run.hpp"

#include <memory>

int main() {
    scalvue::startup::RunOptions options;
    options.allow_automation = true;
    options.startup.enumerator = std::make_shared<scalvue::e2e::TestPortEnumerator>(
        scalvue::e2e::TestPortEnumerator::from_environment());
    return scalvue::startup::run_program(std::move(options));
}
