#pragma once

// Native listeners of change events, keyed by event name. They are called on the emitting
// thread, during the emit, and the hardware side emits while it holds the application state's
// write lock: a listener must only post work (to a queue or an executor). It must not parse,
// lock, wait, or emit.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

struct ListenerId {
    std::uint64_t value = 0;
    friend bool operator==(ListenerId, ListenerId) = default;
};

using Listener = std::function<void(const std::string& json)>;

class EventListeners {
  public:
    ListenerId listen(std::string event, Listener listener);
    void unlisten(ListenerId id);

    // Calls every listener of `event` in registration order. A listener that throws is reported
    // on standard error and the others still run.
    void deliver(std::string_view event, const std::string& json) const;

    bool has_listeners(std::string_view event) const;

  private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<const Listener> listener;
    };
    using Entries = std::vector<Entry>;

    // Copy on write, so an emit holds the mutex only to take a snapshot and listeners may
    // register others while they run.
    std::shared_ptr<const Entries> snapshot(std::string_view event) const;

    mutable std::mutex mutex_;
    std::uint64_t next_id_ = 1;
    std::map<std::string, std::shared_ptr<const Entries>, std::less<>> by_event_;
};

}  // namespace platform::shell
