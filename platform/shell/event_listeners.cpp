/*
 * Keeps native listeners per event name as immutable vectors behind shared pointers. listen and
 * unlisten build a new vector under the mutex and swap it in, while deliver takes the current
 * pointer under the mutex and then calls listeners with the lock released. A vector a delivery
 * holds stays alive and unchanged even if registrations change meanwhile.
 */
#include "platform/shell/event_listeners.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <exception>

namespace platform::shell {

ListenerId EventListeners::listen(std::string event, Listener listener) {
    // Wrapped before the lock is taken, so moving the callable into its heap block happens outside
    // the mutex.
    auto shared = std::make_shared<const Listener>(std::move(listener));
    std::lock_guard lock(mutex_);
    const ListenerId id{next_id_++};
    auto& current = by_event_[std::move(event)];
    // Copies the current vector, or starts an empty one, rather than appending in place, because a
    // delivery may be walking the old vector right now.
    auto entries = current ? std::make_shared<Entries>(*current) : std::make_shared<Entries>();
    entries->push_back(Entry{id, std::move(shared)});
    current = std::move(entries);
    return id;
}

void EventListeners::unlisten(ListenerId id) {
    std::lock_guard lock(mutex_);
    for (auto& [event, current] : by_event_) {
        // Ids come from a single counter across all events, so the first match found is the only
        // one, and the search stops there.
        const auto match = std::find_if(current->begin(), current->end(),
                                        [id](const Entry& entry) { return entry.id == id; });
        if (match != current->end()) {
            auto entries = std::make_shared<Entries>(*current);
            // The erase position is the match's offset in the old vector, carried over to the
            // copy.
            entries->erase(entries->begin() + (match - current->begin()));
            current = std::move(entries);
            return;
        }
    }
}

std::shared_ptr<const EventListeners::Entries> EventListeners::snapshot(
    std::string_view event) const {
    std::lock_guard lock(mutex_);
    const auto found = by_event_.find(event);
    return found == by_event_.end() ? nullptr : found->second;
}

bool EventListeners::has_listeners(std::string_view event) const {
    const auto entries = snapshot(event);
    // unlisten leaves an emptied vector in the map rather than erasing the key, so an entry that
    // exists can still have no listeners.
    return entries && !entries->empty();
}

void EventListeners::deliver(std::string_view event, const std::string& json) const {
    const auto entries = snapshot(event);
    if (!entries) {
        return;
    }
    for (const auto& entry : *entries) {
        try {
            (*entry.listener)(json);
        } catch (const std::exception& error) {
            fmt::print(stderr, "Listener of event {} failed: {}\n", event, error.what());
        } catch (...) {
            fmt::print(stderr, "Listener of event {} failed\n", event);
        }
    }
}

}  // namespace platform::shell
