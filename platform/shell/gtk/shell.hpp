#pragma once

// The GTK 3 + WebKitGTK window backend: one window hosting the web view that shows our page from
// the embedded assets, the page bridge, the message dialog and the URL opener. Nothing in this
// header needs the toolkit's headers, so the application can compose the shell without them.
//
// Every member must be called on the main thread, except where it says otherwise.

#include "platform/core/result.hpp"
#include "platform/shell/application_config.hpp"
#include "platform/shell/invocation.hpp"
#include "platform/shell/page_calls.hpp"
#include "platform/shell/page_outbox.hpp"
#include "platform/shell/permissions.hpp"
#include "platform/shell/window.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {
class AssetTable;
}

namespace platform::shell::gtk {

// The toolkit objects of the main window; see native_window.hpp (toolkit headers).
struct NativeWindow;

// The page's address: the embedded assets are served under this scheme and host only.
inline constexpr std::string_view kScheme = "scalvue";
inline constexpr std::string_view kPageOrigin = "scalvue://localhost";

struct WindowIcon {
    int size = 0;
    // size x size pixels, 4 bytes each (red, green, blue, alpha), rows from the top.
    std::vector<unsigned char> rgba;
};

struct ShellOptions {
    // The inner size is the size the window opens with; the user may resize it freely.
    WindowConfig window;
    WindowIcon icon;
    // Must outlive the shell.
    const AssetTable* assets = nullptr;
    // What the page's plugin calls and the link opener are checked against; without it every
    // plugin call and every link out is refused.
    std::shared_ptr<const AccessControl> access;
    // Lets a WebDriver session drive the view. Only for a test harness, never in the program.
    bool allow_automation = false;
    // Called once the main window has closed. The shell does nothing further of its own.
    std::function<void()> on_main_window_closed;
    // Opens an address outside the window; the default hands it to the desktop's default
    // handler through GIO, never through a shell.
    std::function<void(const std::string& url)> open_url;
    // Called once the main window and its view exist, before the page has loaded; a harness
    // composes its own driving here.
    std::function<void(NativeWindow&)> on_window_created;
};

// Names the program (the window class that the desktop entry's StartupWMClass matches) and
// opens the connection to the display. Err, with the reason, when there is none.
platform::Result<void, std::string> init_toolkit(const std::string& program_name);

// Hands `url` to the desktop's default handler for its scheme, through GIO.
void open_with_default_handler(const std::string& url);

class Shell final : public WindowLookup {
  public:
    explicit Shell(ShellOptions options);
    ~Shell() override;
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Where native code sends to the page; any thread.
    const std::shared_ptr<PageOutbox>& page() const;

    // Creates the main window and starts loading the page. Calls from the page go to `invoke`
    // with `app` from the next main-loop turn on.
    void open_main_window(AppHandle app, InvokeHandler invoke);

    Window* window(std::string_view label) override;

    // Runs the main loop; returns when quit() is called.
    void run_loop();
    void quit();

    // Shows a modal error dialog over the main window and returns once it has been dismissed.
    // Any thread but the main thread; the main loop keeps running meanwhile. The text is shown
    // as it is, never read as markup.
    void show_error_dialog(const std::string& title, const std::string& text);
    // True while a dialog of show_error_dialog is up or has been answered; any thread.
    bool error_dialog_requested() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::shell::gtk
