/*
 * Maps payload types to event names under a shared mutex. enter writes under an exclusive lock and
 * replaces the name of a type entered again; name_of reads under a shared lock.
 */
#include "platform/shell/event_registry.hpp"

#include <mutex>

namespace platform::shell {

void EventRegistry::enter(std::span<const EventEntry> entries) {
    std::unique_lock lock(mutex_);
    for (const auto& entry : entries) {
        names_.insert_or_assign(entry.type, entry.name);
    }
}

std::optional<std::string_view> EventRegistry::name_of(std::type_index type) const {
    std::shared_lock lock(mutex_);
    const auto found = names_.find(type);
    if (found == names_.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace platform::shell
