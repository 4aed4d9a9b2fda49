/*
 * Checks the typed event path. Each payload type gets its name from an EventName specialization
 * and its JSON from to_json, and is checked against the registry that mount_events installs. The
 * event is then queued for the page, and its JSON text is passed to the native listeners of that
 * name. event_names_distinct is checked at compile time. The tests cover the order of listeners, a
 * failing listener or page, types outside the registry, and an Emitter that does not keep the app
 * alive.
 */
#include "platform/testing/app_test.hpp"

#include <optional>
#include <string>
#include <vector>

namespace demo_events {

struct AxisMoved {
    unsigned axis;
    double position;
};
struct PortChanged {
    std::string port;
};
// Has a name and a to_json but is left out of the mounted table, so that the registry's refusal
// can be reached.
struct NeverRegistered {};
// Shares its event name with AxisMoved and is used only in the compile-time distinctness check, so
// it needs no to_json.
struct SameNameAsAxisMoved {};

void to_json(nlohmann::ordered_json& json, const AxisMoved& payload) {
    // ordered_json keeps insertion order, so the page sees axis before position.
    json = {{"axis", payload.axis}, {"position", payload.position}};
}
void to_json(nlohmann::ordered_json& json, const PortChanged& payload) {
    json = {{"port", payload.port}};
}
void to_json(nlohmann::ordered_json& json, const NeverRegistered&) {
    json = nullptr;
}

}  // namespace demo_events

template <>
struct platform::shell::EventName<demo_events::AxisMoved> {
    static constexpr std::string_view value = "axis-moved";
};
template <>
struct platform::shell::EventName<demo_events::PortChanged> {
    static constexpr std::string_view value = "port-changed";
};
template <>
struct platform::shell::EventName<demo_events::NeverRegistered> {
    static constexpr std::string_view value = "never-registered";
};
template <>
struct platform::shell::EventName<demo_events::SameNameAsAxisMoved> {
    static constexpr std::string_view value = "axis-moved";
};

namespace platform::shell::tests {
namespace {

using namespace demo_events;
using Event = testing::FakePage::Event;

// Evaluated at compile time: three different names pass, and a second axis-moved makes the check
// false.
static_assert(event_names_distinct<AxisMoved, PortChanged, NeverRegistered>);
static_assert(!event_names_distinct<AxisMoved, PortChanged, SameNameAsAxisMoved>);

class EmitTest : public platform::testing::AppTest {
  protected:
    // Only AxisMoved and PortChanged are registered; NeverRegistered stays out of the table.
    void mount() { app.mount_events(event_table<AxisMoved, PortChanged>()); }
};

TEST_F(EmitTest, ReachesThePageThenTheListenersOfThatNameInOrder) {
    mount();
    std::vector<std::string> calls;
    app.listen("axis-moved", [&](const std::string& json) {
        // The page has the event queued before any listener hears of it.
        calls.push_back("first " + json + " after " + std::to_string(page->events().size()));
    });
    // Listeners of one name are called in the order they were added.
    app.listen("axis-moved", [&](const std::string& json) { calls.push_back("second " + json); });
    app.listen("port-changed", [&](const std::string& json) { calls.push_back("port " + json); });

    ASSERT_TRUE(app.emit(AxisMoved{0, 1.5}));
    ASSERT_TRUE(app.emit(PortChanged{"/dev/ttyUSB0"}));
    ASSERT_TRUE(app.emit(AxisMoved{7, 9.0}));

    // A double keeps its fraction in the text, so 9.0 is written as 9.0, not as 9.
    EXPECT_EQ(page->events(), (std::vector<Event>{{"axis-moved", R"({"axis":0,"position":1.5})"},
                                                  {"port-changed", R"({"port":"/dev/ttyUSB0"})"},
                                                  {"axis-moved", R"({"axis":7,"position":9.0})"}}));
    // The after counts show the order: the first emit had queued one event when its listeners ran,
    // and the third emit had queued three. The port listener hears only its own event.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         R"(first {"axis":0,"position":1.5} after 1)",
                         R"(second {"axis":0,"position":1.5})",
                         R"(port {"port":"/dev/ttyUSB0"})",
                         R"(first {"axis":7,"position":9.0} after 3)",
                         R"(second {"axis":7,"position":9.0})",
                     }));
}

TEST_F(EmitTest, UnlistenedAndThrowingListenersDoNotStopTheOthers) {
    mount();
    std::vector<std::string> calls;
    // listen returns a handle that unlisten takes to remove just that listener.
    const auto gone =
        app.listen("axis-moved", [&](const std::string&) { calls.push_back("gone"); });
    app.listen("axis-moved", [](const std::string&) { throw std::runtime_error("boom"); });
    app.listen("axis-moved", [&](const std::string&) { calls.push_back("kept"); });
    app.unlisten(gone);

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(app.emit(AxisMoved{1, 2.0}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Listener of event axis-moved failed: boom\n");
    // gone was removed before the emit, and the throw did not stop kept, which was added after the
    // thrower.
    EXPECT_EQ(calls, std::vector<std::string>{"kept"});
}

TEST_F(EmitTest, AFailingPageGivesItsTextAndListenersStillHear) {
    mount();
    std::vector<std::string> heard;
    app.listen("port-changed", [&](const std::string& json) { heard.push_back(json); });
    // From here on, the fake page refuses every delivery with this text.
    page->fail_with("the page is gone");

    const auto result = app.emit(PortChanged{"COM3"});

    // emit returns the page's error text, yet the listeners have still run.
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "the page is gone");
    EXPECT_TRUE(page->events().empty());
    EXPECT_EQ(heard, std::vector<std::string>{R"({"port":"COM3"})"});
}

TEST_F(EmitTest, PayloadTypesOutsideTheMountedRegistryAreRefused) {
    std::vector<std::string> heard;
    app.listen("axis-moved", [&](const std::string& json) { heard.push_back(json); });

    // Before mount_events there is no registry, so emit fails with a text that names the event,
    // and nothing reaches the page or the listener.
    const auto before_mount = app.emit(AxisMoved{0, 1.0});
    ASSERT_FALSE(before_mount);
    EXPECT_EQ(before_mount.error(),
              "Event registry not found in the app state; were the events mounted before "
              "axis-moved was emitted?");

    mount();
    // After mounting, a type whose name is not in the table is refused by that name.
    const auto unregistered = app.emit(NeverRegistered{});
    ASSERT_FALSE(unregistered);
    EXPECT_EQ(unregistered.error(), "Event never-registered not found in registry!");

    EXPECT_TRUE(page->events().empty());
    EXPECT_TRUE(heard.empty());
}

// A managed state that keeps an Emitter, used to show that holding one inside the app does not
// keep the app alive.
struct HoldsEmitter {
    Emitter emitter;
};

TEST_F(EmitTest, AnEmitterNeitherKeepsTheAppAliveNorOutlivesItQuietly) {
    // An app of the test's own, so that it can drop it.
    std::optional<AppHandle> own_app = AppHandle::create(page, workers.executor(), blocking);
    own_app->mount_events(event_table<AxisMoved, PortChanged>());
    const Emitter emitter = own_app->emitter();
    // manage returns true because no HoldsEmitter was held yet.
    ASSERT_TRUE(own_app->manage(std::make_shared<HoldsEmitter>(HoldsEmitter{own_app->emitter()})));
    const std::weak_ptr<HoldsEmitter> held = own_app->try_state<HoldsEmitter>();

    ASSERT_TRUE(emitter.emit(AxisMoved{2, 0.5}));
    EXPECT_EQ(page->events().size(), 1u);

    // Dropping the only handle the test holds ends the app, and with it the managed states.
    own_app.reset();

    EXPECT_TRUE(held.expired()) << "a state holding an emitter kept the app alive";
    // The emitter outlives its app: it now fails with kAppGoneText, and the page gets nothing
    // more.
    const auto result = emitter.emit(AxisMoved{2, 0.5});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), Emitter::kAppGoneText);
    EXPECT_EQ(page->events().size(), 1u);

    // A default-constructed Emitter fails the same way as one whose app is gone.
    const auto unbound = Emitter().emit(AxisMoved{2, 0.5});
    ASSERT_FALSE(unbound);
    EXPECT_EQ(unbound.error(), Emitter::kAppGoneText);
}

}  // namespace
}  // namespace platform::shell::tests
