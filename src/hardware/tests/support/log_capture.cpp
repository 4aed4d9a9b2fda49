/*
 * Sends the process log to an unlinked temporary file on first use and reads back what was
 * appended after a mark. A LogCapture records the file's size when made; lines reads from that
 * offset to the current size with pread and strips each line's timestamp, and info_messages keeps
 * the lines that start with the INFO level.
 */
#include "hardware/tests/support/log_capture.hpp"

#include "platform/log/log.hpp"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

namespace scalvue::testing {

namespace {

int log_fd() {
    // The function-local static runs this set-up once per process. Unlinking right after mkstemp
    // leaves the file reachable only through the descriptor, so nothing stays on disk after exit.
    static const int fd = [] {
        char path[] = "/tmp/scalvue_hardware_log_XXXXXX";
        const int opened = mkstemp(path);
        if (opened < 0) {
            throw std::runtime_error("cannot create the log capture file");
        }
        unlink(path);
        platform::log::Config config;
        config.color = false;
        config.fd = opened;
        (void)platform::log::install(config);
        return opened;
    }();
    return fd;
}

long log_size() {
    struct stat info {};
    fstat(log_fd(), &info);
    return static_cast<long>(info.st_size);
}

}  // namespace

LogCapture::LogCapture() : start_(log_size()) {}

std::vector<std::string> LogCapture::lines() const {
    const long end = log_size();
    std::string text(static_cast<std::size_t>(end - start_), '\0');
    const ssize_t read = pread(log_fd(), text.data(), text.size(), start_);
    text.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        // "<timestamp> <level> ..." with the level padded to five characters.
        const auto after_time = line.find(' ');
        const auto level = line.find_first_not_of(' ', after_time);
        result.push_back(level == std::string::npos ? line : line.substr(level));
    }
    return result;
}

std::vector<std::string> LogCapture::info_messages() const {
    std::vector<std::string> result;
    for (const auto& line : lines()) {
        if (line.rfind("INFO ", 0) == 0) {
            result.push_back(line.substr(5));
        }
    }
    return result;
}

}  // namespace scalvue::testing
