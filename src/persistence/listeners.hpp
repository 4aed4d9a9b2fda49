#pragma once

// The configuration store learns of setting changes only through the change events. Each event
// of a stored setting becomes one save request on the persistence queue.
//
// Deliveries are handled one at a time, in the order the events were emitted, by one task that
// all the listeners feed: an axis request carries the axis as it is when its delivery is
// handled, so handling two deliveries out of order could leave an older copy written last. The
// listeners themselves only queue the payload text; they never parse, lock or wait, because the
// hardware side emits while it holds the application state's write lock.

#include <asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <optional>

#include "persistence/backlog.hpp"
#include "persistence/persistence_message.hpp"
#include "platform/runtime/channel.hpp"
#include "platform/shell/app_handle.hpp"
#include "state/app_state.hpp"

namespace scalvue::persistence {

// Listens, in this order, to "default-port-changed", "axis-name-changed",
// "axis-linear-config-changed", "axis-axial-config-changed", "axis-units-changed",
// "axis-precision-changed", "axis-fractional-mode-changed" and "number-axes-shown-changed".
// AppState must already be registered with `app`; it is looked up here, once. Each delivery is
// counted in `backlog`, when given, until it has become a request that the worker has written, or
// has been dropped.
void register_persistence_listeners(const platform::shell::AppHandle& app,
                                    platform::runtime::Sender<PersistenceMessage> sender,
                                    std::shared_ptr<Backlog> backlog = nullptr);

// A copy of axis `index`, taken under the read lock. An index of 8 or more prints
// "WARNING: Invalid axis index: <index>" on standard error and gives none; so does a missing
// state, with "WARNING: Failed to fetch axes from AppState: AppState is not registered".
asio::awaitable<std::optional<state::RealAxis>> fetch_axis(state::SharedAppState* state,
                                                           std::uint64_t index);

}  // namespace scalvue::persistence
