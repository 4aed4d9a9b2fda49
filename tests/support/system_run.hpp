#pragma once

// One run of the native side, composed as the program composes it at start-up: the running app
// of the tests, with the change events mounted and the task registry managed (the builder's
// part), and the start-up task spawned (the setup hook's part). The page's
// side is played by invoking commands through the shell's dispatch and reading what reached the
// page. Waits are bounded by a generous guard that only turns a hang into a failure.

#include "platform/shell/app_handle.hpp"
#include "platform/shell/page_sink.hpp"
#include "platform/testing/eventually.hpp"
#include "platform/testing/fake_page.hpp"
#include "platform/testing/running_app.hpp"
#include "startup/initialize_app.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace scalvue::integration {

inline constexpr auto kGuard = platform::testing::kEventuallyGuard;

using platform::testing::FakePage;

using platform::testing::eventually;

class SystemRun {
  public:
    // `observer`, when given, also sees everything sent to the page (before the recording).
    // Without `record_positions` the position events reach only the observer, so a long stream
    // does not grow the recording.
    explicit SystemRun(startup::StartupOptions options,
                       std::shared_ptr<platform::shell::PageSink> observer = nullptr,
                       bool record_positions = true);
    // Disconnects the device, when the start-up got that far, so that the hardware task is idle;
    // then ends the app and the pools.
    ~SystemRun();
    SystemRun(const SystemRun&) = delete;
    SystemRun& operator=(const SystemRun&) = delete;

    // True once the start-up has registered its last state.
    bool wait_until_started() const;

    // Starts a command as the page would; returns the call's id.
    std::uint64_t start(std::string command, nlohmann::json args = nlohmann::json::object());
    // The call's reply; nullopt when none came within the guard.
    std::optional<FakePage::Settle> await_settle(std::uint64_t call_id) const;
    // The resolved value of the call; nullopt when it was rejected or not answered.
    std::optional<nlohmann::json> invoke(std::string command,
                                         nlohmann::json args = nlohmann::json::object());

    // The payload of the next event named `name`: events of each name are taken in the order
    // they reached the page, one per call. Nullopt when none came within the guard.
    std::optional<nlohmann::json> next_event(std::string_view name);
    // How many events named `name` have reached the page so far.
    std::size_t event_count(std::string_view name) const;

    FakePage& page() const { return *running_.page; }
    const platform::shell::AppHandle& app() const { return running_.app; }

  private:
    platform::testing::RunningApp running_;
    std::map<std::string, std::size_t, std::less<>> event_cursors_;
};

}  // namespace scalvue::integration
