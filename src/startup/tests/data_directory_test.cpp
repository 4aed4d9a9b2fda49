/*
 * A table-driven test of data_directory_from over null, empty, relative and absolute values. It
 * compares the resulting path's string, or the error text when no directory can be named.
 */
#include "startup/data_directory.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace scalvue::startup {
namespace {

struct DirectoryCase {
    const char* xdg_data_home;
    const char* home;
    std::optional<std::string> expected;  // none: "unknown path"
};

class DataDirectory : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(DataDirectory, FollowsTheXdgRules) {
    const auto& c = GetParam();
    const auto directory = data_directory_from(c.xdg_data_home, c.home);
    if (c.expected) {
        ASSERT_TRUE(directory) << directory.error();
        EXPECT_EQ(directory->string(), *c.expected);
    } else {
        ASSERT_FALSE(directory);
        // The error text is compared literally, so the test catches a change to kUnknownPathText.
        EXPECT_EQ(directory.error(), "unknown path");
    }
}

// The cases show the precedence. An absolute XDG value wins even without HOME. An empty or
// relative one falls through to HOME. Only when both fail is the error returned, as with ("data",
// "home").
INSTANTIATE_TEST_SUITE_P(
    Cases, DataDirectory,
    ::testing::Values(
        DirectoryCase{"/data", "/home/op", "/data/com.tarvimox.Scalvue"},
        DirectoryCase{nullptr, "/home/op", "/home/op/.local/share/com.tarvimox.Scalvue"},
        // Empty or relative values do not count.
        DirectoryCase{"", "/home/op", "/home/op/.local/share/com.tarvimox.Scalvue"},
        DirectoryCase{"data", "/home/op", "/home/op/.local/share/com.tarvimox.Scalvue"},
        DirectoryCase{"/data", nullptr, "/data/com.tarvimox.Scalvue"},
        DirectoryCase{nullptr, nullptr, std::nullopt}, DirectoryCase{"", "", std::nullopt},
        DirectoryCase{"data", "home", std::nullopt}));

}  // namespace
}  // namespace scalvue::startup
