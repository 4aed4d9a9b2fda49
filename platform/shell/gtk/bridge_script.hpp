#pragma once

#include <string_view>

namespace platform::shell::gtk {

// The name of the script message handler the bridge posts to.
inline constexpr std::string_view kBridgeHandlerName = "scalvue";

// The script injected at document start into the top frame of our own pages. It defines the
// page's only route to native code, `window.__SCALVUE__` (invoke, listen, emit, Channel), and
// the receiver of the batches that the shell evaluates, `window.__SCALVUE_IPC__`.
extern const std::string_view kBridgeScript;

}  // namespace platform::shell::gtk
