/*
 * Checks wait_for_empty_output against a scripted queue-size callback. Each call hands out the
 * next scripted size. The wait must succeed at the first zero, fail with the stall error when the
 * size does not reach zero within the 20 ms window, and pass a failed size read straight back.
 */
#include "platform/serial/output_drain.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using platform::Result;
using platform::serial::IoError;
using platform::serial::IoErrorKind;
using platform::serial::wait_for_empty_output;

TEST(WaitForEmptyOutput, EndsWhenEmptyAndFailsWhenStalled) {
    const IoError gone{IoErrorKind::BrokenPipe, "gone"};
    const IoError stalled{IoErrorKind::TimedOut, "Serial port output stalled"};
    struct Case {
        const char* what;
        // Queue sizes reported in turn; the last one repeats for ever.
        std::vector<Result<std::size_t, IoError>> sizes;
        std::optional<IoError> error;
    };
    const std::vector<Case> cases = {
        {"already empty", {std::size_t{0}}, std::nullopt},
        {"shrinks to empty",
         {std::size_t{5}, std::size_t{3}, std::size_t{3}, std::size_t{0}},
         std::nullopt},
        {"never shrinks", {std::size_t{5}}, stalled},
        {"shrinks, then sticks", {std::size_t{5}, std::size_t{2}}, stalled},
        {"the queue cannot be read", {platform::err(gone)}, gone},
    };
    for (const Case& c : cases) {
        std::size_t next = 0;
        const auto queued = [&]() {
            // Clamping the index repeats the last entry on every later call, so each case needs at
            // least one size.
            const auto& size = c.sizes[std::min(next, c.sizes.size() - 1)];
            ++next;
            return size;
        };
        const auto result = wait_for_empty_output(queued, std::chrono::milliseconds(20));
        if (c.error) {
            ASSERT_FALSE(result.has_value()) << c.what;
            EXPECT_EQ(result.error(), *c.error) << c.what;
        } else {
            EXPECT_TRUE(result.has_value()) << c.what;
            // A successful wait asks once per scripted size and stops at the first zero: 5, 3, 3,
            // 0 means exactly four calls.
            EXPECT_EQ(next, c.sizes.size()) << c.what;
        }
    }
}

}  // namespace
