#pragma once

// The end of a start-up that cannot open its database: the failure is logged, printed on
// standard error and shown in a blocking dialog, then the process exits with status 1.

#include <functional>
#include <string>
#include <string_view>

namespace scalvue::startup {

inline constexpr std::string_view kInitErrorTitle = "Initialization Error";
inline constexpr int kFatalStartupExitStatus = 1;

// How the fatal path reaches the world outside the core: the window shell shows the dialog, and
// tests watch both instead of losing their process.
struct FatalStartup {
    // Shows an error dialog with `title` and `text` and returns once it has been dismissed.
    // Unset: no dialog (there is no window to show it in).
    std::function<void(const std::string& title, const std::string& text)> show_error_dialog;
    // Ends the process with `status`. The default leaves at once, without running destructors:
    // the hardware task and the workers are still running.
    std::function<void(int status)> exit = exit_now;

    static void exit_now(int status);
};

// "Failed to initialize database:\n" followed by `error`.
std::string format_init_error_message(std::string_view error);

// Logs "FATAL: Failed to initialize database: <error>" at ERROR, prints the same on standard
// error with a line end, shows the dialog "Initialization Error" with
// format_init_error_message(error), then calls `fatal.exit(1)`. Returns only if that returns.
void abort_startup(const FatalStartup& fatal, std::string_view error);

}  // namespace scalvue::startup
