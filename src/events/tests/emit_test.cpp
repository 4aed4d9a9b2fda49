/*
 * Tests that emit_event delivers a change payload to the page under its registered event name. On
 * failure it writes one line per event to standard error, naming the payload type and the error
 * text. Each test starts from an app with the change event table mounted.
 */
#include "events/emit.hpp"
#include "events/payloads.hpp"
#include "platform/testing/app_test.hpp"

#include <gtest/gtest.h>

namespace {

using namespace scalvue::events;
using orvex_hardware::corrections::LengthMM;

class EmitEvent : public platform::testing::AppTest {
  protected:
    // The table must be mounted before any emit, because it gives each payload type the name the
    // page receives, such as axis-position-changed.
    EmitEvent() { app.mount_events(change_event_table()); }
};

TEST_F(EmitEvent, SuccessReachesThePageAndPrintsNothing) {
    ::testing::internal::CaptureStderr();
    // LengthMM{0.0015} reaches the page as linear 1.5, since 0.0015 × 1000 = 1.5 millimetres.
    emit_event(app.emitter(), AxisPositionChanged{2, LengthMM{0.0015}, std::nullopt});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(page->events(),
              (std::vector<platform::testing::FakePage::Event>{
                  {"axis-position-changed", R"({"axis":2,"linear":1.5,"angular":null})"}}));
}

TEST_F(EmitEvent, FailureIsOneLineOnStandardError) {
    // Every later delivery to the page fails with this text, so both emits below fail.
    page->fail_with("page is gone");
    ::testing::internal::CaptureStderr();
    // The app itself is passed here, not its emitter; the output shows both forms reach the same
    // error path.
    emit_event(app, AxisPositionChanged{2, LengthMM{0.0015}, std::nullopt});
    emit_event(app.emitter(), ConnectedPortChanged{std::nullopt});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Failed to emit AxisPositionChanged event: page is gone\n"
              "Failed to emit ConnectedPortChanged event: page is gone\n");
}

TEST_F(EmitEvent, EmitterOfAnAppThatIsGoneFailsWithText) {
    // This default-constructed emitter belongs to no app.
    platform::shell::Emitter orphan;
    ::testing::internal::CaptureStderr();
    emit_event(orphan, DefaultPortChanged{"COM3"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Failed to emit DefaultPortChanged event: The application is no longer running\n");
}

}  // namespace
