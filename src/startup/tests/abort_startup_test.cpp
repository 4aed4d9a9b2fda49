/*
 * Checks the fatal path twice. The first test injects the dialog and exit hooks and records them
 * in order. The second is a death test with the default exit, which must end the child process
 * with status 1 and the FATAL line on standard error.
 */
#include "startup/abort_startup.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace scalvue::startup {
namespace {

TEST(AbortStartup, PrintsShowsTheDialogThenExitsWithStatusOne) {
    std::vector<std::string> steps;
    FatalStartup fatal;
    // Both hooks append to `steps`, so the test sees that the dialog came before the exit and that
    // each ran once.
    fatal.show_error_dialog = [&](const std::string& title, const std::string& text) {
        steps.push_back("dialog " + title + ": " + text);
    };
    // This exit returns, so abort_startup returns and the test goes on.
    fatal.exit = [&](int status) { steps.push_back("exit " + std::to_string(status)); };

    ::testing::internal::CaptureStderr();
    abort_startup(fatal, "unknown path");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "FATAL: Failed to initialize database: unknown path\n");
    EXPECT_EQ(steps,
              (std::vector<std::string>{
                  "dialog Initialization Error: Failed to initialize database:\nunknown path",
                  "exit 1"}));
}

TEST(AbortStartupDeathTest, TheRealExitEndsTheProcessWithStatusOne) {
    // FatalStartup{} leaves the dialog unset and exit at exit_now. EXPECT_EXIT runs the call in a
    // child process and matches the pattern against its standard error.
    EXPECT_EXIT(abort_startup(FatalStartup{}, "database is locked"), ::testing::ExitedWithCode(1),
                "FATAL: Failed to initialize database: database is locked");
}

}  // namespace
}  // namespace scalvue::startup
