#pragma once

// The setup hook: run once on the main thread when the main window exists, before the shell
// hands any call of the page to the dispatcher. It mounts the change events, titles the main
// window "<title> | v<version>" (before and after starting the start-up), and starts the start-up
// task. It always succeeds.

#include "platform/shell/app_handle.hpp"
#include "platform/shell/application_config.hpp"
#include "platform/shell/window.hpp"
#include "startup/initialize_app.hpp"

#include <string_view>

namespace scalvue::startup {

inline constexpr std::string_view kMainWindowNotFoundText =
    "WARNING: Main window not found during setup, cannot set title";
inline constexpr std::string_view kSetTitleFailedText =
    "WARNING: Failed to set main window title: ";

// The first title failure is ignored; the second is printed on standard error. `startup` goes to
// the start-up task, which runs detached.
void setup_app(const platform::shell::AppHandle& app, platform::shell::WindowLookup& windows,
               const platform::shell::AppConfig& config, StartupOptions startup);

}  // namespace scalvue::startup
