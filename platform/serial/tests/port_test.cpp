#include "platform/serial/port.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

namespace {

using platform::Result;
using platform::serial::IoError;
using platform::serial::IoErrorKind;
using platform::serial::Port;
using platform::serial::ReadAllLimits;

// Reads hand out the scripted chunks in order; then either time out or repeat forever.
class ScriptedPort final : public Port {
  public:
    std::deque<Result<std::string, IoError>> reads;
    std::string forever;
    std::size_t read_calls = 0;

    Result<std::size_t, IoError> read(std::span<std::uint8_t> into) override {
        ++read_calls;
        if (reads.empty()) {
            if (forever.empty()) {
                return platform::err(IoError{IoErrorKind::TimedOut, "Operation timed out"});
            }
            const std::size_t count = std::min(into.size(), forever.size());
            std::memcpy(into.data(), forever.data(), count);
            return count;
        }
        auto next = std::move(reads.front());
        reads.pop_front();
        if (!next) {
            return platform::err(std::move(next).error());
        }
        std::memcpy(into.data(), next->data(), next->size());
        return next->size();
    }
    Result<void, IoError> write_all(std::span<const std::uint8_t>) override { return {}; }
    Result<void, IoError> drain() override { return {}; }
};

std::string text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(ReadUntilTimeout, AppendsUntilAReadTimesOut) {
    ScriptedPort port;
    port.reads = {std::string("ab"), std::string("cd")};
    std::vector<std::uint8_t> out{'x'};
    ASSERT_TRUE(port.read_until_timeout(out).has_value());
    EXPECT_EQ(text(out), "xabcd");
    EXPECT_EQ(port.read_calls, 3u);
}

TEST(ReadUntilTimeout, OtherErrorsEndItKeepingWhatCameBefore) {
    ScriptedPort port;
    port.reads = {std::string("ab"), platform::err(IoError{IoErrorKind::BrokenPipe, "gone"}),
                  std::string("never")};
    std::vector<std::uint8_t> out;
    EXPECT_EQ(port.read_until_timeout(out).error(), (IoError{IoErrorKind::BrokenPipe, "gone"}));
    EXPECT_EQ(text(out), "ab");
}

TEST(ReadUntilTimeout, ADeviceThatNeverPausesIsCutOffByBytes) {
    ScriptedPort port;
    port.forever = "0123456789";
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(port.read_until_timeout(out, ReadAllLimits{25, std::chrono::hours(1)}));
    EXPECT_EQ(text(out), "0123456789012345678901234");
}

TEST(ReadUntilTimeout, ADeviceThatNeverPausesIsCutOffByTime) {
    ScriptedPort port;
    port.forever = "x";
    std::vector<std::uint8_t> out;
    // No byte limit to speak of: only the time bound can end this call.
    ASSERT_TRUE(port.read_until_timeout(
        out, ReadAllLimits{std::size_t{1} << 40, std::chrono::milliseconds(1)}));
    EXPECT_FALSE(out.empty());
}

}  // namespace
