#pragma once

// The toolkit objects behind the shell's main window, for code that composes the shell with
// toolkit code of its own. Includes the toolkit's headers: keep it out of the application.

#include "platform/shell/gtk/shell.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace platform::shell::gtk {

struct NativeWindow {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
};

}  // namespace platform::shell::gtk
