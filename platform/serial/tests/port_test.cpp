/*
 * Drives Port::read_all through a scripted fake port. read_all feeds each chunk to a sink and
 * keeps making waiting reads until one times out, which counts as success. Once the caller's
 * predicate holds, it switches to read_arrived and stops when that finds nothing. Any other read
 * error ends it with that error, and a byte or time limit ends a device that never pauses.
 */
#include "platform/serial/port.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace {

using platform::Result;
using platform::serial::IoError;
using platform::serial::IoErrorKind;
using platform::serial::Port;
using platform::serial::ReadAllLimits;

// Reads hand out the scripted chunks in order; then either time out or repeat forever. Only the
// first `arrived` chunks are there for a read that does not wait.
class ScriptedPort final : public Port {
  public:
    std::deque<Result<std::string, IoError>> reads;
    std::string forever;
    // The maximum means no limit: every scripted chunk counts as arrived, and reads leave the
    // count alone.
    std::size_t arrived = std::numeric_limits<std::size_t>::max();
    std::size_t read_calls = 0;
    std::size_t arrived_calls = 0;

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
        // Waiting reads use up arrived chunks too, so read_arrived only sees the chunks still left
        // of the first `arrived`.
        if (arrived != std::numeric_limits<std::size_t>::max() && arrived > 0) {
            --arrived;
        }
        auto next = std::move(reads.front());
        reads.pop_front();
        if (!next) {
            return platform::err(std::move(next).error());
        }
        std::memcpy(into.data(), next->data(), next->size());
        return next->size();
    }
    Result<std::size_t, IoError> read_arrived(std::span<std::uint8_t> into) override {
        ++arrived_calls;
        // Zero arrived, or nothing left to hand out, answers with no bytes, which read_all takes
        // as the end.
        if (arrived == 0 || (reads.empty() && forever.empty())) {
            return std::size_t{0};
        }
        return read(into);
    }
    Result<void, IoError> write_all(std::span<const std::uint8_t>) override { return {}; }
    Result<void, IoError> drain() override { return {}; }
};

std::string text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// read_all appending to `out`, satisfied once `out` holds a line end.
Result<void, IoError> read_lines(Port& port, std::vector<std::uint8_t>& out,
                                 ReadAllLimits limits = {}) {
    return port.read_all(
        [&](std::span<const std::uint8_t> chunk) {
            out.insert(out.end(), chunk.begin(), chunk.end());
        },
        [&] { return std::find(out.begin(), out.end(), '\n') != out.end(); }, limits);
}

TEST(ReadAll, AppendsUntilAReadTimesOut) {
    ScriptedPort port;
    port.reads = {std::string("ab"), std::string("cd")};
    std::vector<std::uint8_t> out{'x'};
    ASSERT_TRUE(read_lines(port, out).has_value());
    EXPECT_EQ(text(out), "xabcd");
    // Two chunks, then the third read times out; the predicate never holds, so read_arrived is
    // never called.
    EXPECT_EQ(port.read_calls, 3u);
    EXPECT_EQ(port.arrived_calls, 0u);
}

TEST(ReadAll, OnceSatisfiedTakesOnlyWhatHasArrived) {
    struct Case {
        const char* what;
        std::string before;
        std::vector<std::string> reads;
        std::size_t arrived;
        std::string after;
        std::size_t left;
    };
    // The first case traced: waiting reads take "a" and "b\n" (arrived goes 3 to 1), read_arrived
    // takes "c" (to 0), the next read_arrived finds nothing, and "d" is left.
    const std::vector<Case> kCases = {
        {"a line completes, then what has arrived follows it",
         "",
         {"a", "b\n", "c", "d"},
         3,
         "ab\nc",
         1},
        {"a complete line already held: no waiting read at all", "x\n", {"a", "b"}, 1, "x\na", 1},
        {"nothing has arrived after the line", "", {"a\n", "b"}, 0, "a\n", 1},
        {"no line: waits through every chunk", "", {"a", "b", "c"}, 0, "abc", 0},
    };
    for (const Case& c : kCases) {
        ScriptedPort port;
        port.reads.assign(c.reads.begin(), c.reads.end());
        // `arrived` bounds only read_arrived: with zero and no line, as in the last case, waiting
        // reads still take every chunk.
        port.arrived = c.arrived;
        std::vector<std::uint8_t> out(c.before.begin(), c.before.end());
        ASSERT_TRUE(read_lines(port, out).has_value()) << c.what;
        EXPECT_EQ(text(out), c.after) << c.what;
        EXPECT_EQ(port.reads.size(), c.left) << c.what;
    }
}

TEST(ReadAll, OtherErrorsEndItKeepingWhatCameBefore) {
    ScriptedPort port;
    port.reads = {std::string("ab"), platform::err(IoError{IoErrorKind::BrokenPipe, "gone"}),
                  std::string("never")};
    std::vector<std::uint8_t> out;
    EXPECT_EQ(read_lines(port, out).error(), (IoError{IoErrorKind::BrokenPipe, "gone"}));
    // The sink already got "ab" before the error, and the chunk after it is never read.
    EXPECT_EQ(text(out), "ab");
}

TEST(ReadAll, ADeviceThatNeverPausesIsCutOffByBytes) {
    ScriptedPort port;
    port.forever = "0123456789";
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(read_lines(port, out, ReadAllLimits{25, std::chrono::hours(1)}));
    // Each endless read restarts at '0', so the text shows two full 10-byte reads and a last one
    // cut to 5, which makes 25 in all.
    EXPECT_EQ(text(out), "0123456789012345678901234");
}

TEST(ReadAll, ADeviceThatNeverPausesIsCutOffByTime) {
    ScriptedPort port;
    port.forever = "x";
    std::vector<std::uint8_t> out;
    // No byte limit to speak of: only the time bound can end this call.
    ASSERT_TRUE(
        read_lines(port, out, ReadAllLimits{std::size_t{1} << 40, std::chrono::milliseconds(1)}));
    EXPECT_FALSE(out.empty());
}

}  // namespace
