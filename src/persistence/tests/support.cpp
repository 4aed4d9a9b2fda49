/*
 * Holds the test helpers that need state or threads: a process-wide log sink in a scratch file, a
 * once-created database to copy, and a thread that holds the store's connection.
 * copy_fresh_database and take_log_lines keep function-local statics. The template database and
 * the log file are therefore made on first use and kept for the rest of the program.
 */
#include "persistence/tests/support.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

#include "platform/log/log.hpp"

namespace scalvue::persistence::tests {

namespace {

struct LogFile {
    std::filesystem::path path;
    std::size_t read = 0;

    LogFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "scalvue-log-XXXXXX");
        const int fd = ::mkstemp(pattern.data());
        path = pattern;
        platform::log::Config config;
        config.color = false;
        config.fd = fd;
        EXPECT_TRUE(platform::log::install(config).has_value());
    }
    ~LogFile() { std::filesystem::remove(path); }
};

}  // namespace

void copy_fresh_database(const std::filesystem::path& to) {
    static const TempDir dir;
    static const bool made = open_database(dir.path()).has_value();
    ASSERT_TRUE(made);
    std::filesystem::copy_file(dir / "app.db", to);
}

std::string take_log_lines() {
    static LogFile file;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const std::string all = bytes_of(file.path);
    // file.read marks how much earlier calls returned, and min keeps substr in range if the file
    // is now shorter than that mark.
    std::string fresh = all.substr(std::min(file.read, all.size()));
    file.read = all.size();
    return fresh;
}

HeldConnection::HeldConnection(const Database& database) {
    std::promise<void> holding;
    holder_ = std::thread([&database, &holding, released = release_.get_future()] {
        database.with_connection([&](platform::sql::Connection&) {
            holding.set_value();
            released.wait();
        });
    });
    // Waits until the thread is inside with_connection, so the connection is held once the
    // constructor returns. The thread touches the local holding only before this wait ends.
    holding.get_future().wait();
}

void HeldConnection::release() {
    // The joinable check lets the destructor call release after an explicit release without
    // setting the promise a second time.
    if (holder_.joinable()) {
        release_.set_value();
        holder_.join();
    }
}

}  // namespace scalvue::persistence::tests
