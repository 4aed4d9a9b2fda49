#include "support/system_run.hpp"

#include "commands/dispatch.hpp"
#include "events/payloads.hpp"
#include "hardware/hardware_state.hpp"
#include "platform/runtime/spawn.hpp"
#include "state/app_state.hpp"
#include "tasks/tasks.hpp"

#include <utility>

namespace scalvue::integration {

SystemRun::SystemRun(startup::StartupOptions options,
                     std::shared_ptr<platform::shell::PageSink> observer, bool record_positions)
    : running_(std::move(observer)) {
    if (!record_positions) {
        running_.page->leave_unrecorded("axis-position-changed");
    }
    running_.app.mount_events(events::change_event_table());
    running_.app.manage(std::make_shared<tasks::Tasks>());
    running_.app.spawn_task(startup::initialize_app(running_.app, std::move(options)));
}

SystemRun::~SystemRun() {
    // A device that is still open keeps the hardware task emitting, and a disconnect makes it
    // emit more events. The app must not end inside one of those emits: it would then end on the
    // hardware thread, after the pools it posts to are gone.
    if (app().try_state<hardware::SharedHardwareState>()) {
        const auto statuses_before = event_count("axis-status-changed");
        (void)invoke("disconnect_from_port");
        (void)eventually([&] {
            return event_count("axis-status-changed") >= statuses_before + state::kAxisCount;
        });
        if (auto app_state = app().try_state<state::SharedAppState>()) {
            // The task emits under the state's write lock, so a reader gets in only once it has
            // left its last emit.
            platform::runtime::spawn(
                running_.workers.executor(),
                [app_state]() -> asio::awaitable<void> { (void)co_await app_state->read(); })
                .wait();
        }
    }
    // The running app then ends the app, and joins both pools before either is destroyed.
}

bool SystemRun::wait_until_started() const {
    return eventually([&] { return app().try_state<hardware::SharedHardwareState>() != nullptr; });
}

std::uint64_t SystemRun::start(std::string command, nlohmann::json args) {
    return running_.start(&commands::dispatch_command, std::move(command), std::move(args));
}

std::optional<FakePage::Settle> SystemRun::await_settle(std::uint64_t call_id) const {
    return page().wait_for_settle(call_id);
}

std::optional<nlohmann::json> SystemRun::invoke(std::string command, nlohmann::json args) {
    const auto settled = await_settle(start(std::move(command), std::move(args)));
    if (!settled || !settled->ok) {
        return std::nullopt;
    }
    return nlohmann::json::parse(settled->json);
}

std::optional<nlohmann::json> SystemRun::next_event(std::string_view name) {
    auto cursor = event_cursors_.find(name);
    if (cursor == event_cursors_.end()) {
        cursor = event_cursors_.emplace(std::string(name), 0).first;
    }
    std::optional<nlohmann::json> found;
    (void)eventually([&] {
        const auto events = page().events();
        std::size_t seen = 0;
        for (const auto& event : events) {
            if (event.name != name) {
                continue;
            }
            if (seen++ == cursor->second) {
                found = nlohmann::json::parse(event.json);
                return true;
            }
        }
        return false;
    });
    if (found) {
        ++cursor->second;
    }
    return found;
}

std::size_t SystemRun::event_count(std::string_view name) const {
    return page().event_count(name);
}

}  // namespace scalvue::integration
