/*
 * Keeps one type-erased state per type; insertion takes the lock exclusively and lookups share it.
 */
#include "platform/shell/managed_state.hpp"

#include <mutex>

namespace platform::shell {

bool ManagedState::insert(std::type_index type, std::shared_ptr<void> state) {
    if (!state) {
        return false;
    }
    std::unique_lock lock(mutex_);
    return states_.try_emplace(type, std::move(state)).second;
}

std::shared_ptr<void> ManagedState::find(std::type_index type) const {
    std::shared_lock lock(mutex_);
    const auto found = states_.find(type);
    // The returned copy shares ownership, so it stays valid after the lock is released.
    return found == states_.end() ? nullptr : found->second;
}

}  // namespace platform::shell
