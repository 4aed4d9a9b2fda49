#include "support/system_run.hpp"

#include "commands/dispatch.hpp"
#include "events/payloads.hpp"
#include "hardware/hardware_state.hpp"
#include "platform/runtime/spawn.hpp"
#include "platform/shell/invocation.hpp"
#include "state/app_state.hpp"
#include "tasks/tasks.hpp"

#include <thread>
#include <utility>

namespace scalvue::integration {

namespace {

// The page the app sees: the recording first, then the observer.
class TeePage final : public platform::shell::PageSink {
  public:
    TeePage(std::shared_ptr<FakePageSink> recorder,
            std::shared_ptr<platform::shell::PageSink> observer, bool record_positions)
        : recorder_(std::move(recorder)),
          observer_(std::move(observer)),
          record_positions_(record_positions) {}

    platform::Result<void, std::string> send_event(std::string_view name,
                                                   std::string json) override {
        if (observer_) {
            (void)observer_->send_event(name, json);
        }
        if (!record_positions_ && name == "axis-position-changed") {
            return {};
        }
        return recorder_->send_event(name, std::move(json));
    }
    platform::Result<void, std::string> send_channel(std::uint32_t id, std::string json) override {
        if (observer_) {
            (void)observer_->send_channel(id, json);
        }
        return recorder_->send_channel(id, std::move(json));
    }
    platform::Result<void, std::string> settle(std::uint64_t call_id, bool ok,
                                               std::string json) override {
        if (observer_) {
            (void)observer_->settle(call_id, ok, json);
        }
        return recorder_->settle(call_id, ok, std::move(json));
    }

  private:
    std::shared_ptr<FakePageSink> recorder_;
    std::shared_ptr<platform::shell::PageSink> observer_;
    bool record_positions_;
};

}  // namespace

SystemRun::SystemRun(startup::StartupOptions options,
                     std::shared_ptr<platform::shell::PageSink> observer, bool record_positions) {
    app_.emplace(platform::shell::AppHandle::create(
        std::make_shared<TeePage>(page_, std::move(observer), record_positions),
        workers_.executor(), blocking_));
    app_->mount_events(events::change_event_table());
    app_->manage(std::make_shared<tasks::Tasks>());
    app_->spawn_task(startup::initialize_app(*app_, std::move(options)));
}

SystemRun::~SystemRun() {
    // A device that is still open keeps the hardware task emitting, and a disconnect makes it
    // emit nine more events. The app must not end inside one of those emits: it would then end on
    // the hardware thread, after the pools it posts to are gone.
    if (app_->try_state<hardware::SharedHardwareState>()) {
        const auto statuses_before = event_count("axis-status-changed");
        (void)invoke("disconnect_from_port");
        (void)eventually([&] {
            return event_count("axis-status-changed") >= statuses_before + state::kAxisCount;
        });
        if (auto app_state = app_->try_state<state::SharedAppState>()) {
            // The task emits under the state's write lock, so a reader gets in only once it has
            // left its last emit.
            platform::runtime::spawn(workers_.executor(), [app_state]() -> asio::awaitable<void> {
                (void)co_await app_state->read();
            }).wait();
        }
    }
    app_.reset();
    // Work on each pool posts to the other: both are joined before either is destroyed.
    workers_.stop();
    blocking_.stop();
}

bool SystemRun::wait_until_started() const {
    return eventually([&] { return app_->try_state<hardware::SharedHardwareState>() != nullptr; });
}

std::uint64_t SystemRun::start(std::string command, nlohmann::json args) {
    const std::uint64_t id = ++next_call_id_;
    platform::shell::Responder responder(app_->page_sink(), id, command);
    platform::shell::dispatch_invocation(
        &commands::dispatch_command,
        platform::shell::Invocation{std::move(command), std::move(args), std::move(responder),
                                    *app_});
    return id;
}

std::optional<FakePageSink::Settle> SystemRun::await_settle(std::uint64_t call_id) const {
    return page_->wait_for_settle(call_id, kGuard);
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
        const auto events = page_->events();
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
    std::size_t count = 0;
    for (const auto& event : page_->events()) {
        count += event.name == name ? 1 : 0;
    }
    return count;
}

}  // namespace scalvue::integration
