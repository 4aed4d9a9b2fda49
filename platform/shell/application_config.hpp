#pragma once

// The fixed description of an application and its one window, settled when the program is built:
// nothing in it comes from a file, the environment or the command line. The application fills one
// constant of it; the window backend opens the window from it.

#include <string>
#include <string_view>

namespace platform::shell {

struct WindowConfig {
    std::string_view label;
    // Loaded from the embedded assets.
    std::string_view start_page;
    // The title until the set-up gives the window its versioned one.
    std::string_view title;
    // Logical pixels; the system places the window.
    double inner_width = 0;
    double inner_height = 0;
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool decorations = true;
    bool visible = true;
    bool focused = true;
    bool fullscreen = false;
    bool maximized = false;
    bool always_on_top = false;
    // Ctrl +/- and Ctrl-wheel zoom of the page.
    bool zoom_hotkeys = false;
    // Files dropped on the window are taken by the shell, never opened by the web view.
    bool shell_handles_drops = true;
};

struct AppConfig {
    std::string_view product_name;
    std::string_view version;
    // Names the per-user data folder.
    std::string_view identifier;
    std::string_view package_name;
    WindowConfig main_window;
};

// "<title> | v<version>", the title the set-up gives the main window.
inline std::string versioned_title(const AppConfig& config) {
    std::string title(config.main_window.title);
    title += " | v";
    title += config.version;
    return title;
}

}  // namespace platform::shell
