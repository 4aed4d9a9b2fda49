#pragma once

// What the shell does with one message from the page: the message is parsed as untrusted input,
// plugin commands are checked against the access list and only the event registrations are
// carried out, and every other command goes to the application's invoke handler. Each call that
// can be answered is answered exactly once.

#include "platform/shell/app_handle.hpp"
#include "platform/shell/invocation.hpp"
#include "platform/shell/page_outbox.hpp"
#include "platform/shell/permissions.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace platform::shell {

struct PageCallRoute {
    AppHandle app;
    InvokeHandler invoke;
    // Every plugin command is refused without it.
    std::shared_ptr<const AccessControl> access;
    std::string window_label;
};

// Handles one message that our own page in `outbox`'s view posted (the backend takes messages
// from no other page). A message that cannot be read
// is refused with a warning in the log; when it carried a call id, the call is rejected with the
// reason.
void receive_page_message(const std::shared_ptr<PageOutbox>& outbox, const PageCallRoute& route,
                          std::string_view text);

}  // namespace platform::shell
