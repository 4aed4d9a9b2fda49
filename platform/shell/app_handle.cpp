/*
 * Implements AppHandle over one shared AppCore holding the page sink, the worker executor, a
 * reference to the blocking pool, the managed state and the native listeners. Each handle copy
 * holds the core through a shared pointer, while an Emitter holds it weakly, so only handles keep
 * it alive. An emit goes through the registry check and then emit_json, which serialises once and
 * gives the same text to the page and then to the listeners.
 */
#include "platform/shell/app_handle.hpp"

#include "platform/shell/json_text.hpp"

#include <cassert>

namespace platform::shell {

namespace detail {

struct AppCore {
    AppCore(std::shared_ptr<PageSink> page_sink, asio::any_io_executor worker_executor,
            runtime::BlockingPool& blocking_pool)
        : page(std::move(page_sink)),
          executor(std::move(worker_executor)),
          blocking(blocking_pool) {}

    std::shared_ptr<PageSink> page;
    asio::any_io_executor executor;
    // A reference: the core neither owns nor destroys the pool.
    runtime::BlockingPool& blocking;
    ManagedState states;
    EventListeners listeners;
};

}  // namespace detail

AppHandle AppHandle::create(std::shared_ptr<PageSink> page, asio::any_io_executor executor,
                            runtime::BlockingPool& blocking) {
    assert(page);
    return AppHandle(
        std::make_shared<detail::AppCore>(std::move(page), std::move(executor), blocking));
}

ManagedState& AppHandle::states() const {
    return core_->states;
}

void AppHandle::mount_events(std::span<const EventEntry> table) const {
    auto registry = try_state<EventRegistry>();
    if (!registry) {
        // Another thread may mount at the same time; whichever registry won is the one to fill.
        manage(std::make_shared<EventRegistry>());
        // Read back rather than using the new registry, since manage refuses a second one and
        // keeps the first.
        registry = try_state<EventRegistry>();
    }
    registry->enter(table);
}

platform::Result<void, std::string> AppHandle::check_registered(std::type_index type,
                                                                std::string_view name) const {
    const auto registry = try_state<EventRegistry>();
    // Two failures are told apart: no registry mounted at all, or a registry lacking this payload
    // type. The lookup is by type; the name only serves the message.
    if (!registry) {
        return platform::err(fmt::format(
            "Event registry not found in the app state; were the events mounted before {} was "
            "emitted?",
            name));
    }
    if (!registry->name_of(type)) {
        return platform::err(fmt::format("Event {} not found in registry!", name));
    }
    return platform::ok<std::string>();
}

platform::Result<void, std::string> AppHandle::emit_json(
    std::string_view event, const nlohmann::ordered_json& payload) const {
    const std::string json = to_json_text(payload);
    // The page's result is held back and returned only after the listeners have run.
    auto queued = core_->page->send_event(event, json);
    core_->listeners.deliver(event, json);
    return queued;
}

ListenerId AppHandle::listen(std::string event, Listener listener) const {
    return core_->listeners.listen(std::move(event), std::move(listener));
}

void AppHandle::unlisten(ListenerId id) const {
    core_->listeners.unlisten(id);
}

Emitter AppHandle::emitter() const {
    // core_ converts to the weak pointer that Emitter's constructor takes.
    return Emitter(core_);
}

asio::any_io_executor AppHandle::executor() const {
    return core_->executor;
}

runtime::TaskHandle AppHandle::spawn_task(asio::awaitable<void> task) const {
    return runtime::spawn(core_->executor, std::move(task));
}

runtime::BlockingPool& AppHandle::blocking_pool() const {
    return core_->blocking;
}

const std::shared_ptr<PageSink>& AppHandle::page_sink() const {
    return core_->page;
}

}  // namespace platform::shell
