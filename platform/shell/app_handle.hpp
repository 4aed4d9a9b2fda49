#pragma once

// The handle through which the application reaches its running shell: managed state, change
// events towards the page and native listeners, and the async runtime. Copies share one app.
// The app lives as long as some handle does; an Emitter does not keep it alive.

#include "platform/core/result.hpp"
#include "platform/runtime/spawn.hpp"
#include "platform/shell/event_listeners.hpp"
#include "platform/shell/event_registry.hpp"
#include "platform/shell/managed_state.hpp"
#include "platform/shell/page_sink.hpp"

#include <fmt/core.h>
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>

namespace platform::runtime {
class BlockingPool;
}

namespace platform::shell {

namespace detail {
struct AppCore;
}

class Emitter;

class AppHandle {
  public:
    // `page` must not be null. The executor's threads and `blocking` must outlive every use of
    // the app; the app does not own them, so dropping the last handle on one of their threads
    // is safe.
    static AppHandle create(std::shared_ptr<PageSink> page, asio::any_io_executor executor,
                            runtime::BlockingPool& blocking);

    // Set once per type: a second registration of T is refused (false) and the first stays.
    template <class T>
    bool manage(std::shared_ptr<T> state) const {
        return states().manage(std::move(state));
    }

    template <class T>
    std::shared_ptr<T> try_state() const {
        return states().template try_state<T>();
    }

    // Enters the payload types of `table` into the event registry of the managed state,
    // creating the registry on first use. The set-up does this before anything can emit.
    void mount_events(std::span<const EventEntry> table) const;

    // Emits the event of payload type P, which must be in the mounted registry: serialises the
    // payload, queues it for the page without waiting, then calls the native listeners of that
    // name on this thread. The listeners run even when the page refuses the event, so the
    // application's own bookkeeping never misses a change; the page's error is returned.
    template <class P>
    platform::Result<void, std::string> emit(const P& payload) const;

    // The same for an event given by name, without the registry check.
    platform::Result<void, std::string> emit_json(std::string_view event,
                                                  const nlohmann::ordered_json& payload) const;

    // Registers a native listener of `event`. See event_listeners.hpp: listeners only post work.
    ListenerId listen(std::string event, Listener listener) const;
    void unlisten(ListenerId id) const;

    // A non-owning emitter, for states that the app itself keeps (no reference cycle).
    Emitter emitter() const;

    asio::any_io_executor executor() const;
    // Starts `task` on the worker pool as an independent task; returns before it starts.
    runtime::TaskHandle spawn_task(asio::awaitable<void> task) const;
    runtime::BlockingPool& blocking_pool() const;

    const std::shared_ptr<PageSink>& page_sink() const;

  private:
    explicit AppHandle(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}

    ManagedState& states() const;
    platform::Result<void, std::string> check_registered(std::type_index type,
                                                         std::string_view name) const;

    std::shared_ptr<detail::AppCore> core_;

    friend class Emitter;
};

class Emitter {
  public:
    // An emitter of no app: every emit fails like one whose app is gone.
    Emitter() = default;

    // As AppHandle::emit; fails with a text when the app is gone.
    template <class P>
    platform::Result<void, std::string> emit(const P& payload) const {
        auto core = core_.lock();
        if (!core) {
            return platform::err(std::string(kAppGoneText));
        }
        return AppHandle(std::move(core)).emit(payload);
    }

    static constexpr std::string_view kAppGoneText = "The application is no longer running";

  private:
    explicit Emitter(std::weak_ptr<detail::AppCore> core) : core_(std::move(core)) {}

    std::weak_ptr<detail::AppCore> core_;

    friend class AppHandle;
};

template <class P>
platform::Result<void, std::string> AppHandle::emit(const P& payload) const {
    constexpr std::string_view kName = EventName<P>::value;
    if (auto registered = check_registered(typeid(P), kName); !registered) {
        return registered;
    }
    nlohmann::ordered_json json;
    try {
        json = payload;
    } catch (const std::exception& error) {
        return platform::err(fmt::format("Failed to serialise event {}: {}", kName, error.what()));
    }
    return emit_json(kName, json);
}

}  // namespace platform::shell
