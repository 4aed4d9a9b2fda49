/*
 * Gives tests the log text written since they last asked. On the first call, a function-local
 * static installs the process logger once. The logger writes without colour to an unlinked
 * temporary file, using a clock fixed to one instant. Each call then reads from the offset where
 * the previous read stopped.
 */
#include "state/tests/state_fixture.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace scalvue::testing {

namespace {

// Installs the logger once for the whole test program, writing to an unlinked temporary file.
class LogFile {
  public:
    // If no temporary file can be made or the logger cannot be installed, the test program aborts
    // instead of running without a log to check.
    LogFile() : file_(std::tmpfile()) {
        if (file_ == nullptr)
            std::abort();
        platform::log::Config config;
        config.color = false;
        config.fd = fileno(file_);
        config.clock = [] {
            using namespace std::chrono;
            return std::optional(platform::log::Time(sys_days{year{2024} / 5 / 6} + hours{7} +
                                                     minutes{8} + seconds{9}));
        };
        if (!platform::log::install(config))
            std::abort();
    }

    std::string take() {
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        // `pread` reads at `read_` without moving the file position the logger writes through. The
        // loop runs until it reaches the current end, so a call made with nothing new written
        // returns an empty string.
        while ((n = ::pread(fileno(file_), buffer, sizeof buffer, read_)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            read_ += n;
        }
        return text;
    }

  private:
    std::FILE* file_;
    off_t read_ = 0;
};

}  // namespace

std::string take_log_lines() {
    // Built on first use, so the logger is installed once however many fixtures call this.
    static LogFile log_file;
    return log_file.take();
}

}  // namespace scalvue::testing
