/*
 * Reports a failed database start-up: an error log line and a FATAL line on standard error, then
 * the dialog and exit hooks when they are set.
 */
#include "startup/abort_startup.hpp"

#include "platform/log/log.hpp"

#include <unistd.h>

#include <cstdio>

namespace scalvue::startup {

void FatalStartup::exit_now(int status) {
    // `_exit` skips stdio's flushing, so every output stream is flushed first.
    std::fflush(nullptr);
    ::_exit(status);
}

std::string format_init_error_message(std::string_view error) {
    return "Failed to initialize database:\n" + std::string(error);
}

void abort_startup(const FatalStartup& fatal, std::string_view error) {
    const std::string message = "FATAL: Failed to initialize database: " + std::string(error);
    platform::log::error(message);
    const std::string line = message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    if (fatal.show_error_dialog) {
        fatal.show_error_dialog(std::string(kInitErrorTitle), format_init_error_message(error));
    }
    if (fatal.exit) {
        fatal.exit(kFatalStartupExitStatus);
    }
}

}  // namespace scalvue::startup
