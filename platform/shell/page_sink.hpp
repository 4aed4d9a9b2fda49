#pragma once

// What the shell core needs of the page: the window backend implements it. Every call only
// queues the message for the page and returns; it must never wait for the page, because events
// are emitted while the application state's write lock is held. Calls come from any thread, and
// messages reach the page in the order the calls were made.

#include "platform/core/result.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::shell {

class PageSink {
  public:
    virtual ~PageSink() = default;

    // A change event; `json` is the payload's JSON text.
    virtual platform::Result<void, std::string> send_event(std::string_view name,
                                                           std::string json) = 0;
    // One message on a channel the page opened.
    virtual platform::Result<void, std::string> send_channel(std::uint32_t id,
                                                             std::string json) = 0;
    // The reply to the page's call `call_id`: resolved with `json` when `ok`, else rejected.
    virtual platform::Result<void, std::string> settle(std::uint64_t call_id, bool ok,
                                                       std::string json) = 0;
};

}  // namespace platform::shell
