// The program: installs the log, then builds and runs the application until its window closes.

#include "platform/log/log.hpp"
#include "startup/run.hpp"

#include <unistd.h>

#include <cstdio>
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
    if (auto ran = scalvue::startup::run(); !ran) {
        stop("Application experienced a fatal error: " + ran.error().debug_text());
    }
    return 0;
}
