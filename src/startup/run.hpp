#pragma once

// The application builder: puts the program together and runs its window until the process ends.
// The program (`scalvue`) calls run() with the defaults; a test harness composes the same
// application differently through RunOptions.

#include "platform/core/result.hpp"
#include "startup/initialize_app.hpp"

#include <chrono>
#include <functional>
#include <string>

namespace platform::shell {
class AssetTable;
}
namespace platform::shell::gtk {
struct NativeWindow;
}

namespace scalvue::startup {

// Exit statuses of the process besides the fatal start-up's (1).
inline constexpr int kNormalExitStatus = 0;
inline constexpr int kFatalExitStatus = 101;

struct RunOptions {
    // The start-up's composition. run() fills `fatal.show_error_dialog` with the shell's modal
    // dialog when it is unset.
    StartupOptions startup;
    // The web UI served to the window; the embedded one when null. Must outlive the process.
    const platform::shell::AssetTable* assets = nullptr;
    // Lets a WebDriver session drive the window. Never set in the program.
    bool allow_automation = false;
    // Called once the main window and its view exist, on the main thread.
    std::function<void(platform::shell::gtk::NativeWindow&)> on_window_created;
    // Opens a link outside the window; the desktop's default handler when unset.
    std::function<void(const std::string& url)> open_url;
    // How long a closing window waits for the answers of calls in flight and for the setting
    // changes not yet written, before the process ends anyway.
    std::chrono::milliseconds exit_drain_limit{3000};
};

// An error of building or starting the application: its context line and the shell's cause.
struct RunError {
    std::string message;
    std::string cause;

    // The message, then its cause, as the fatal message prints them.
    std::string debug_text() const;
};

// Opens the display, builds the application context on a thread of its own, creates the window,
// runs the setup hook and the main loop. It returns only with an error (no display, for one). The
// process otherwise ends inside: with 0 once the window has closed and what the app still had in
// hand is stored, with 1 on the fatal start-up path, with 101 when the context cannot be built.
platform::Result<void, RunError> run(RunOptions options = {});

// The body of a program's main(): installs the log as the environment sets it, then runs the
// application with `options`. When either fails it prints the fatal line on standard error and
// ends the process with kFatalExitStatus.
int run_program(RunOptions options = {});

}  // namespace scalvue::startup
