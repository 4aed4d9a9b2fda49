#include "platform/log/log.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace log = platform::log;

// A pipe whose read end is drained by a thread of its own, so writers never stall on a full pipe.
class DrainedPipe {
  public:
    DrainedPipe() {
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe failed");
        read_fd_ = fds[0];
        write_fd_ = fds[1];
        reader_ = std::thread([this] {
            char buffer[65536];
            ssize_t n;
            while ((n = ::read(read_fd_, buffer, sizeof buffer)) > 0) {
                text_.append(buffer, static_cast<std::size_t>(n));
            }
        });
    }
    ~DrainedPipe() {
        close_write_end();
        if (reader_.joinable())
            reader_.join();
        ::close(read_fd_);
    }
    int write_fd() const { return write_fd_; }
    // Everything written, once the write end is closed.
    std::string finish() {
        close_write_end();
        reader_.join();
        return text_;
    }

  private:
    void close_write_end() {
        if (write_fd_ >= 0) {
            ::close(write_fd_);
            write_fd_ = -1;
        }
    }

    int read_fd_ = -1;
    int write_fd_ = -1;
    std::string text_;
    std::thread reader_;
};

log::Config plain_config(int fd) {
    log::Config config;
    config.color = false;
    config.fd = fd;
    return config;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// Lines far longer than the pipe's atomic-write size, from 8 threads at once, each inside a span
// handed to its thread: every line arrives whole and carries its own span.
TEST(Logger, LongLinesFromManyThreadsNeverInterleave) {
    constexpr int kThreads = 8;
    constexpr int kLinesPerThread = 50;
    constexpr std::size_t kPayloadSize = 20000;
    DrainedPipe pipe;
    const log::Logger logger(plain_config(pipe.write_fd()));
    const log::Span root("stress");
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        const log::Span span = root.child("writer", {log::number("id", t)});
        writers.emplace_back([&logger, span, t] {
            const std::string payload(kPayloadSize, static_cast<char>('a' + t));
            for (int i = 0; i < kLinesPerThread; ++i) {
                logger.write(log::Level::Info, span.context().get(), "chunk",
                             {log::debug("payload", payload)});
            }
        });
    }
    for (auto& writer : writers)
        writer.join();

    std::map<int, int> counts;
    for (const auto& line : lines_of(pipe.finish())) {
        const auto id_at = line.find("stress:writer{id=");
        ASSERT_NE(id_at, std::string::npos) << line.substr(0, 120);
        const int id = line[id_at + 17] - '0';
        const std::string expected_tail =
            "}: chunk payload=" + std::string(kPayloadSize, static_cast<char>('a' + id));
        ASSERT_EQ(line.substr(id_at + 18), expected_tail) << "torn line from writer " << id;
        ++counts[id];
    }
    ASSERT_EQ(counts.size(), static_cast<std::size_t>(kThreads));
    for (const auto& [id, count] : counts)
        EXPECT_EQ(count, kLinesPerThread) << id;
}

TEST(Logger, WritesInfoAndAboveOnly) {
    DrainedPipe pipe;
    {
        const log::Logger logger(plain_config(pipe.write_fd()));
        for (auto level : {log::Level::Trace, log::Level::Debug, log::Level::Info, log::Level::Warn,
                           log::Level::Error}) {
            logger.write(level, nullptr, "record", {});
        }
    }
    const auto lines = lines_of(pipe.finish());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(" INFO record"), std::string::npos);
    EXPECT_NE(lines[1].find(" WARN record"), std::string::npos);
    EXPECT_NE(lines[2].find("ERROR record"), std::string::npos);
}

TEST(Logger, AFailedWriteIsIgnored) {
    const log::Logger closed(plain_config(-1));
    closed.write(log::Level::Error, nullptr, "nowhere to go", {});
    SUCCEED();
}

// The process-wide logger: spans and free functions reach it, SIGPIPE is ignored once it is
// installed, and a second installation fails.
TEST(Install, RoutesRecordsIgnoresSigpipeAndRefusesASecondInstall) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_TRUE(log::install(plain_config(fds[1])));

    const log::Span span("start", {log::text("port", "/dev/ttyUSB0")});
    span.info("opened");
    span.debug("dropped");
    log::debug("dropped too");
    log::warn("outside", {log::number("tries", 3)});
    // The writes are done; take what the pipe holds without waiting for an end of file.
    ASSERT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(n));
    const auto lines = lines_of(text);
    ASSERT_EQ(lines.size(), 2u) << text;
    EXPECT_NE(lines[0].find(" INFO start{port=\"/dev/ttyUSB0\"}: opened"), std::string::npos);
    EXPECT_NE(lines[1].find(" WARN outside tries=3"), std::string::npos);

    // Nobody reads any more: the write fails with EPIPE instead of killing the process.
    ::close(fds[0]);
    log::error("into a closed pipe");

    auto second = log::install(plain_config(1));
    ASSERT_FALSE(second);
    EXPECT_FALSE(second.error().empty());
    ::close(fds[1]);
}

}  // namespace
