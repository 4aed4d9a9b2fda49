#pragma once

// A running app over a fake page, with the change events mounted, and a way to invoke a command
// by name through the shell's dispatch exactly as the page would.

#include "commands/dispatch.hpp"
#include "events/announcer.hpp"
#include "events/payloads.hpp"
#include "platform/runtime/blocking_pool.hpp"
#include "platform/runtime/pool_shutdown.hpp"
#include "platform/runtime/worker_pool.hpp"
#include "platform/shell/app_handle.hpp"
#include "platform/shell/invocation.hpp"
#include "platform/shell/testing/fake_page_sink.hpp"
#include "state/app_state.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace scalvue::commands::tests {

using platform::shell::testing::FakePageSink;
using Settle = FakePageSink::Settle;

// Records through a FakePageSink, but refuses the events it is told to refuse, so that one
// emit of a command can fail while its reply still reaches the page.
class SelectivePage : public platform::shell::PageSink {
  public:
    explicit SelectivePage(std::shared_ptr<FakePageSink> recorder)
        : recorder_(std::move(recorder)) {}

    void refuse_event(std::string name) {
        std::lock_guard lock(mutex_);
        refused_.insert(std::move(name));
    }

    platform::Result<void, std::string> send_event(std::string_view name,
                                                   std::string json) override {
        {
            std::lock_guard lock(mutex_);
            if (refused_.contains(std::string(name))) {
                return platform::err(std::string("page refused ") + std::string(name));
            }
        }
        return recorder_->send_event(name, std::move(json));
    }
    platform::Result<void, std::string> send_channel(std::uint32_t id, std::string json) override {
        return recorder_->send_channel(id, std::move(json));
    }
    platform::Result<void, std::string> settle(std::uint64_t call_id, bool ok,
                                               std::string json) override {
        return recorder_->settle(call_id, ok, std::move(json));
    }

  private:
    std::shared_ptr<FakePageSink> recorder_;
    std::mutex mutex_;
    std::set<std::string> refused_;
};

class CommandFixture : public ::testing::Test {
  protected:
    static constexpr std::chrono::seconds kGuard{20};

    CommandFixture() { app.mount_events(events::change_event_table()); }

    // Registers AppState as the start-up does; the returned lock is the managed one.
    std::shared_ptr<state::SharedAppState> manage_app_state() {
        auto shared = std::make_shared<state::SharedAppState>(
            state::AppState{state::default_axes(), events::announce_through(app.emitter()),
                            std::nullopt, std::nullopt, 3});
        app.manage(shared);
        return shared;
    }

    // Starts the command as the shell would; the call's id is returned.
    std::uint64_t start(std::string command, nlohmann::json args) {
        const std::uint64_t id = ++next_call_id_;
        platform::shell::Responder responder(page_sink, id, command);
        platform::shell::dispatch_invocation(
            &dispatch_command, platform::shell::Invocation{std::move(command), std::move(args),
                                                           std::move(responder), app});
        return id;
    }

    Settle await_settle(std::uint64_t id) {
        auto settled = page->wait_for_settle(id, kGuard);
        if (!settled) {
            ADD_FAILURE() << "call " << id << " was not answered";
            return Settle{id, false, "<no reply>"};
        }
        return *settled;
    }

    Settle invoke(std::string command, nlohmann::json args = nlohmann::json::object()) {
        return await_settle(start(std::move(command), std::move(args)));
    }

    std::vector<FakePageSink::Event> page_events() const { return page->events(); }

    std::vector<std::string> event_names() const {
        std::vector<std::string> names;
        for (const auto& event : page->events())
            names.push_back(event.name);
        return names;
    }

    // The state as a test sees it, taken without waiting (no other task holds the lock then).
    state::AppState snapshot(state::SharedAppState& shared) {
        auto guard = shared.try_read();
        EXPECT_TRUE(guard.has_value());
        return **guard;
    }

    platform::runtime::WorkerPool workers{2};
    platform::runtime::BlockingPool blocking{1};
    platform::runtime::PoolShutdown shutdown{workers, blocking};
    std::shared_ptr<FakePageSink> page = std::make_shared<FakePageSink>();
    std::shared_ptr<SelectivePage> page_sink = std::make_shared<SelectivePage>(page);
    platform::shell::AppHandle app =
        platform::shell::AppHandle::create(page_sink, workers.executor(), blocking);

  private:
    std::atomic<std::uint64_t> next_call_id_{0};
};

// The JSON text of a rejection with `text`.
inline std::string rejection(std::string_view text) {
    return nlohmann::json(std::string(text)).dump();
}

}  // namespace scalvue::commands::tests
