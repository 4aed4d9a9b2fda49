#pragma once

// The shell's windows as the application's setup sees them: found by label, titled natively.

#include "platform/core/result.hpp"

#include <string>
#include <string_view>

namespace platform::shell {

class Window {
  public:
    virtual ~Window() = default;
    virtual platform::Result<void, std::string> set_title(std::string_view title) = 0;
};

class WindowLookup {
  public:
    virtual ~WindowLookup() = default;
    // The window labelled `label`, or null. Only on the main thread.
    virtual Window* window(std::string_view label) = 0;
};

}  // namespace platform::shell
