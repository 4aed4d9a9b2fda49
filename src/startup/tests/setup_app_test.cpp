/*
 * Tests setup_app against fake windows and a start-up that fails at once on the fatal path with an
 * injected exit. A shared future gates the data-directory resolver, so the start-up task cannot
 * print until set_up has finished capturing standard error. The exit promise lets the test wait
 * for the task, which shows that it was spawned. Each test checks what setup printed; one also
 * checks the titles and the event mounting.
 */
#include "startup/setup_app.hpp"

#include "events/payloads.hpp"
#include "platform/testing/app_test.hpp"
#include "startup/application_config.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scalvue::startup {
namespace {

using namespace std::chrono_literals;

// Records each successful title. When `failure` is set, every call fails with that text and
// records nothing.
class FakeWindow final : public platform::shell::Window {
  public:
    std::vector<std::string> titles;
    std::optional<std::string> failure;

    platform::Result<void, std::string> set_title(std::string_view title) override {
        if (failure) {
            return platform::err(*failure);
        }
        titles.emplace_back(title);
        return {};
    }
};

// Only the label "main" resolves, and only after `main` is emplaced; otherwise null, as for a
// missing window.
class FakeWindows final : public platform::shell::WindowLookup {
  public:
    std::optional<FakeWindow> main;
    platform::shell::Window* window(std::string_view label) override {
        return label == "main" && main ? &*main : nullptr;
    }
};

// The setup over an app whose start-up ends on the fatal path, so that the test sees that the
// start-up ran without opening any database. The start-up waits until the setup has returned, so
// that its own lines never mix with the setup's.
class SetupAppTest : public platform::testing::AppTest {
  protected:
    StartupOptions failing_startup() {
        StartupOptions startup;
        // The resolver blocks its blocking-pool thread on the gate until set_up opens it, then
        // fails with the fixed error text.
        startup.data_directory = [gate = setup_returned] {
            gate.wait();
            return platform::Result<std::filesystem::path, std::string>(
                platform::err(std::string("unknown path")));
        };
        startup.fatal.show_error_dialog = [](const std::string&, const std::string&) {};
        // Fulfilling the promise is the signal that the start-up task reached the fatal path.
        startup.fatal.exit = [this](int status) { exit_status.set_value(status); };
        return startup;
    }

    // Runs the setup and returns what it printed on standard error.
    std::string set_up() {
        ::testing::internal::CaptureStderr();
        setup_app(app, windows, kApplicationConfig, failing_startup());
        const std::string printed = ::testing::internal::GetCapturedStderr();
        // Opened only after capture ends, so the start-up's FATAL line never appears in `printed`.
        open_gate.set_value();
        EXPECT_EQ(started.wait_for(20s), std::future_status::ready) << "the start-up did not run";
        return printed;
    }

    FakeWindows windows;
    std::promise<void> open_gate;
    // Declared after open_gate, because members initialise in declaration order and this calls
    // open_gate.get_future().
    std::shared_future<void> setup_returned = open_gate.get_future().share();
    std::promise<int> exit_status;
    std::future<int> started = exit_status.get_future();
};

TEST_F(SetupAppTest, MountsTheEventsTitlesTheWindowTwiceAndStartsTheStartUp) {
    windows.main.emplace();
    // Empty output means that both title settings succeeded; the two equal titles show one setting
    // before the spawn and one after.
    EXPECT_EQ(set_up(), "");
    EXPECT_EQ(windows.main->titles,
              (std::vector<std::string>{"Tarvimox Scalvue | v0.2.3", "Tarvimox Scalvue | v0.2.3"}));
    const auto registry = app.try_state<platform::shell::EventRegistry>();
    ASSERT_TRUE(registry);
    // Mounting is checked through the EventRegistry that mount_events registered.
    EXPECT_EQ(registry->name_of(typeid(events::AxisChanged)), "axis-changed");
}

TEST_F(SetupAppTest, AMissingWindowIsWarnedOfAndTheStartUpStillRuns) {
    EXPECT_EQ(set_up(), "WARNING: Main window not found during setup, cannot set title\n");
}

TEST_F(SetupAppTest, AFailedTitleIsWarnedOfOnTheSecondSettingOnly) {
    windows.main.emplace();
    // Both title attempts fail; only the second is printed, so exactly one warning line is
    // expected.
    windows.main->failure = "the window is closed";
    EXPECT_EQ(set_up(), "WARNING: Failed to set main window title: the window is closed\n");
}

}  // namespace
}  // namespace scalvue::startup
