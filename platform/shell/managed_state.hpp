#pragma once

// The application's states, one instance per type, registered once and looked up by type from
// any thread. A state is never replaced: whoever looked it up keeps a valid reference.

#include <memory>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>

namespace platform::shell {

class ManagedState {
  public:
    // Registers `state` as the one instance of T. Returns false, and keeps the first, when a T
    // is already registered; a null `state` is refused too.
    template <class T>
    bool manage(std::shared_ptr<T> state) {
        return insert(typeid(T), std::move(state));
    }

    // The registered T, or nullptr when none is registered (yet).
    template <class T>
    std::shared_ptr<T> try_state() const {
        return std::static_pointer_cast<T>(find(typeid(T)));
    }

  private:
    bool insert(std::type_index type, std::shared_ptr<void> state);
    std::shared_ptr<void> find(std::type_index type) const;

    mutable std::shared_mutex mutex_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace platform::shell
