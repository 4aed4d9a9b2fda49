#include "startup/run.hpp"

#include "commands/dispatch.hpp"
#include "persistence/backlog.hpp"
#include "platform/log/log.hpp"
#include "platform/runtime/blocking_pool.hpp"
#include "platform/runtime/worker_pool.hpp"
#include "platform/shell/app_handle.hpp"
#include "platform/shell/asset_table.hpp"
#include "platform/shell/gtk/shell.hpp"
#include "scalvue/embedded_assets.hpp"
#include "startup/app_icon.hpp"
#include "startup/application_config.hpp"
#include "startup/context_thread.hpp"
#include "startup/setup_app.hpp"
#include "tasks/tasks.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace scalvue::startup {

namespace {

// The executable's name, and the window class that the desktop entry's StartupWMClass names.
constexpr std::string_view kProgramName = "scalvue";
constexpr int kWindowIconSize = 16;

[[noreturn]] void exit_process(int status) {
    std::fflush(nullptr);
    ::_exit(status);
}

[[noreturn]] void stop(const std::string& line) {
    std::fputs((line + "\n").c_str(), stderr);
    exit_process(kFatalExitStatus);
}

// The fixed data the shell is built from. Throws when the access list cannot be resolved.
platform::shell::gtk::ShellOptions build_application_context(const RunOptions& options) {
    platform::shell::gtk::ShellOptions shell;
    shell.window = kApplicationConfig.main_window;
    shell.icon = {kWindowIconSize, app_icon_rgba(kWindowIconSize)};
    auto access = platform::shell::resolve_app_access_control();
    if (!access) {
        throw std::runtime_error("the access list does not resolve: " + access.error());
    }
    shell.access = std::make_shared<const platform::shell::AccessControl>(std::move(*access));
    shell.assets = options.assets ? options.assets : &scalvue::embedded_assets();
    shell.allow_automation = options.allow_automation;
    shell.on_window_created = options.on_window_created;
    shell.open_url = options.open_url;
    return shell;
}

// What could not be stored before the exit, named in the log: each setting the writer has taken
// and not written (held back after a failure, or its write still under way), and a count of the
// changes that had not reached the writer yet.
void log_unsaved(const persistence::Backlog& backlog) {
    const auto unsaved = backlog.unsaved();
    for (const auto& setting : unsaved) {
        platform::log::error(
            fmt::format("Failed to persist {} before exit: the change is lost", setting));
    }
    if (const auto outstanding = backlog.outstanding(); outstanding > unsaved.size()) {
        platform::log::error(fmt::format("{} setting changes were not written before exit",
                                         outstanding - unsaved.size()));
    }
}

// The window has closed: the process ends once the calls still in flight are answered and every
// setting change heard so far is written, or once `limit` has passed. Writes that failed before
// are tried again at once. Nothing of the app is torn down: its threads are still running, and
// the process ends around them.
void end_after_close(platform::shell::gtk::Shell& shell, const platform::shell::AppHandle& app,
                     std::chrono::milliseconds limit) {
    if (shell.error_dialog_requested()) {
        exit_process(kFatalStartupExitStatus);
    }
    std::thread([&shell, app, limit] {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        const auto backlog = app.try_state<persistence::Backlog>();
        if (backlog) {
            backlog->hurry();
        }
        (void)shell.page()->wait_for_calls(limit);
        if (backlog && !backlog->wait_until_empty(deadline - std::chrono::steady_clock::now())) {
            log_unsaved(*backlog);
        }
        exit_process(shell.error_dialog_requested() ? kFatalStartupExitStatus : kNormalExitStatus);
    }).detach();
}

}  // namespace

std::string RunError::debug_text() const {
    return message + "\n\nCaused by:\n    " + cause;
}

platform::Result<void, RunError> run(RunOptions options) {
    if (auto toolkit = platform::shell::gtk::init_toolkit(std::string(kProgramName)); !toolkit) {
        return platform::err(RunError{"error while running the GTK shell", toolkit.error()});
    }

    std::optional<platform::shell::gtk::ShellOptions> context;
    run_on_context_thread([&] { context.emplace(build_application_context(options)); });

    // Never destroyed: the process ends with these threads still running.
    auto* blocking = new platform::runtime::BlockingPool();
    auto* workers = new platform::runtime::WorkerPool();
    // Filled in once the app exists, before the window can close.
    auto* on_closed = new std::function<void()>();
    context->on_main_window_closed = [on_closed] { (*on_closed)(); };
    auto* shell = new platform::shell::gtk::Shell(std::move(*context));
    const auto app =
        platform::shell::AppHandle::create(shell->page(), workers->executor(), *blocking);
    app.manage(std::make_shared<tasks::Tasks>());

    auto startup = std::move(options.startup);
    if (!startup.fatal.show_error_dialog) {
        startup.fatal.show_error_dialog = [shell](const std::string& title,
                                                  const std::string& text) {
            shell->show_error_dialog(title, text);
        };
    }
    *on_closed = [shell, app, limit = options.exit_drain_limit] {
        end_after_close(*shell, app, limit);
    };
    shell->open_main_window(app, &commands::dispatch_command);
    // No call of the page is dispatched before this returns: calls arrive through the main loop.
    setup_app(app, *shell, kApplicationConfig, std::move(startup));
    shell->run_loop();
    return {};
}

int run_program(RunOptions options) {
    if (auto installed = platform::log::install(platform::log::Config::from_environment());
        !installed) {
        stop("Unable to install global subscriber: " + installed.error());
    }
    if (auto ran = run(std::move(options)); !ran) {
        stop("Application experienced a fatal error: " + ran.error().debug_text());
    }
    return kNormalExitStatus;
}

}  // namespace scalvue::startup
