/*
 * Titles the main window before and after spawning the start-up task. A missing window or a failed
 * second title is printed as a warning on standard error and does not stop setup.
 */
#include "startup/setup_app.hpp"

#include "events/payloads.hpp"

#include <cstdio>

namespace scalvue::startup {

namespace {

void print_warning(const std::string& line) {
    std::fputs((line + "\n").c_str(), stderr);
}

}  // namespace

void setup_app(const platform::shell::AppHandle& app, platform::shell::WindowLookup& windows,
               const platform::shell::AppConfig& config, StartupOptions startup) {
    // Mounted first: the state that initialize_app builds announces through these change events.
    app.mount_events(events::change_event_table());
    const std::string_view label = config.main_window.label;

    // A failure here is dropped; only the second attempt reports one.
    if (auto* window = windows.window(label)) {
        (void)window->set_title(platform::shell::versioned_title(config));
    }

    app.spawn_task(initialize_app(app, std::move(startup)));

    // Looked up again instead of reusing the first pointer.
    auto* window = windows.window(label);
    if (!window) {
        print_warning(std::string(kMainWindowNotFoundText));
    } else if (auto titled = window->set_title(platform::shell::versioned_title(config)); !titled) {
        print_warning(std::string(kSetTitleFailedText) + titled.error());
    }
}

}  // namespace scalvue::startup
