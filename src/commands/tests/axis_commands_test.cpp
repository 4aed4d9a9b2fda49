// The commands that change an axis: what they store, the events they emit and in which order,
// and what stays when an emit fails.

#include "command_fixture.hpp"

#include <orvex_hardware/corrections/linear.hpp>

#include <functional>
#include <numbers>

namespace scalvue::commands::tests {
namespace {

using orvex_hardware::corrections::AngleDegrees;
using orvex_hardware::corrections::LengthMM;
using orvex_hardware::corrections::LinearAxisConfiguration;
using state::Precision;
using state::Units;

// Each test gets a fresh AppState, managed exactly as at start-up; `shared` is the same lock the
// dispatched commands take.
class AxisCommands : public CommandFixture {
  protected:
    // Edits one axis directly under the write lock to set up a case before any command runs. If
    // the lock is held elsewhere, ASSERT_TRUE fails the test and returns from this helper without
    // editing.
    void change(std::size_t axis, const std::function<void(state::RealAxis&)>& edit) {
        auto guard = shared->try_write();
        ASSERT_TRUE(guard.has_value());
        edit((*guard)->axes[axis]);
    }

    // A copy of one axis, taken without waiting, after the command has settled.
    state::RealAxis axis(std::size_t index) { return snapshot(*shared).axes[index]; }

    // Initialised after CommandFixture's constructor has mounted the change events, so commands
    // can emit from the first test line.
    std::shared_ptr<state::SharedAppState> shared = manage_app_state();
};

// The listener uses try_read, so it only sees the new name if the write lock was released before
// the emit. Had the lock still been held, `seen` would stay nullopt and the check below would
// fail.
TEST_F(AxisCommands, NameIsStoredAndAnnouncedAfterTheRelease) {
    // A native listener runs inside the emit; it finds the lock free and the new name stored.
    std::optional<std::string> seen;
    app.listen("axis-name-changed", [&](const std::string&) {
        if (auto guard = shared->try_read())
            seen = (*guard)->axes[7].name;
    });

    const auto reply = invoke("update_axis_name", {{"axisIndex", 7}, {"name", "Spindle"}});

    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(axis(7).name, "Spindle");
    // The neighbouring axis keeps its default name, so only the indexed axis was written.
    EXPECT_EQ(axis(6).name, "Axis");
    EXPECT_EQ(seen, "Spindle");
    // Exactly one event reaches the page, and its payload carries the index and the new name.
    ASSERT_EQ(page->events().size(), 1u);
    EXPECT_EQ(page->events()[0],
              (FakePage::Event{"axis-name-changed", R"({"axis":7,"name":"Spindle"})"}));
}

// No change detection: storing the same 3dp twice on axis 0 emits the event twice.
TEST_F(AxisCommands, SameValueTwiceEmitsTwice) {
    invoke("update_axis_precision", {{"axisIndex", 0}, {"precision", "3dp"}});
    invoke("update_axis_precision", {{"axisIndex", 0}, {"precision", "3dp"}});
    EXPECT_EQ(page->event_names(),
              (std::vector<std::string>{"axis-precision-changed", "axis-precision-changed"}));
}

// 8, 9 and 1000 all lie past the last index 7. Both commands refuse them with the same text;
// datum_axis also receives the unused `name` key, and the refusal is still the index text.
TEST_F(AxisCommands, IndexOutOfRangeChangesNothing) {
    for (const int index : {8, 9, 1000}) {
        for (const char* command : {"update_axis_name", "datum_axis"}) {
            const auto reply = invoke(command, {{"axisIndex", index}, {"name", "Z"}});
            EXPECT_FALSE(reply.ok);
            EXPECT_EQ(reply.json, rejection("Axis index must be between 0 and 7"));
        }
    }
    // Nothing was stored and no event was sent for any of the six refused calls.
    EXPECT_EQ(snapshot(*shared).axes, state::default_axes());
    EXPECT_TRUE(page->events().empty());
}

// The index check is answered without the write lock. While the test holds the lock, the valid
// call stays blocked, yet the out-of-range call is refused at once.
TEST_F(AxisCommands, IndexTestIsAnsweredWhileAnotherTaskHoldsTheWriteLock) {
    auto held = shared->try_write();
    ASSERT_TRUE(held.has_value());

    // start does not wait, so this call stays pending on the held lock.
    const auto blocked = start("update_axis_name", {{"axisIndex", 0}, {"name", "Later"}});
    const auto refused = invoke("update_axis_name", {{"axisIndex", 8}, {"name", "Never"}});
    EXPECT_EQ(refused.json, rejection("Axis index must be between 0 and 7"));
    EXPECT_TRUE(page->events().empty());

    // Releasing the lock lets the blocked call finish and store its name.
    held.reset();
    EXPECT_TRUE(await_settle(blocked).ok);
    EXPECT_EQ(axis(0).name, "Later");
}

// The offset arrives as 1.5 and is stored as 1.5 × 0.001 = 0.0015. The event writes it back as
// 1.5, and the integers 0 and 1 come back as 0.0 and 1.0. The earlier position 0.004 is left
// untouched.
TEST_F(AxisCommands, LinearConfigIsStoredInMetresWithoutTouchingThePosition) {
    change(2, [](auto& a) { a.linear_position = LengthMM{0.004}; });
    const auto reply = invoke(
        "update_axis_linear_config",
        {{"axisIndex", 2}, {"linearConfig", {{"offset", 1.5}, {"datumPreset", 0}, {"scale", 1}}}});
    EXPECT_TRUE(reply.ok);
    const auto stored = axis(2);
    EXPECT_EQ(stored.linear_config,
              (LinearAxisConfiguration{LengthMM{1.5 * 0.001}, LengthMM{0.0}, {1.0}, std::nullopt}));
    EXPECT_EQ(stored.linear_position, LengthMM{0.004});
    ASSERT_EQ(page->events().size(), 1u);
    EXPECT_EQ(
        page->events()[0].json,
        R"({"axis":2,"linear_config":{"offset":1.5,"datumPreset":0.0,"scale":1.0,"angleGagePivotDistance":null}})");
}

// The units rule: three decimals survive only inches, and the precision event follows the
// units event only when the precision was lowered.
struct UnitsCase {
    // The units text the page sends.
    std::string units;
    // Units the axis holds before the call; the table shows they do not affect the outcome.
    Units initial_units;
    // Precision before the call.
    Precision initial;
    // Precision expected after the call.
    Precision expected;
    std::vector<std::string> events;  // JSON of each event, in order
};

// The AxisCommands fixture, run once per row of the table below.
class UnitsRule : public AxisCommands, public ::testing::WithParamInterface<UnitsCase> {};

// Axis 1 is given the row's starting units and precision, then the units are sent. Each event is
// compared as "name json", in order.
TEST_P(UnitsRule, LowersThreeDecimalsForAnythingButInches) {
    const auto& c = GetParam();
    change(1, [&](auto& a) {
        a.units = c.initial_units;
        a.precision = c.initial;
    });

    const auto reply = invoke("update_axis_units", {{"axisIndex", 1}, {"units", c.units}});

    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(axis(1).precision, c.expected);
    std::vector<std::string> seen;
    for (const auto& event : page->events())
        seen.push_back(event.name + " " + event.json);
    EXPECT_EQ(seen, c.events);
}

// Prefix of every row's first event, whose JSON varies with the units sent.
const std::string kUnits = "axis-units-changed ";
// The only precision event any row expects: axis 1 lowered to 2dp.
const std::string kTwoDp = R"(axis-precision-changed {"axis":1,"precision":"2dp"})";

// Rows: "mm" from inches at 3dp lowers to 2dp and emits two events. "in" at 3dp keeps 3dp and
// emits one event. 1dp and 2dp stay under any units, because only 3dp is lowered. Sending "mm" to
// an axis already in millimetres still lowers.
INSTANTIATE_TEST_SUITE_P(
    Table, UnitsRule,
    ::testing::Values(UnitsCase{"mm",
                                Units::Inches,
                                Precision::ThreeDp,
                                Precision::TwoDp,
                                {kUnits + R"({"axis":1,"units":"mm"})", kTwoDp}},
                      UnitsCase{"mm",
                                Units::Millimeters,
                                Precision::ThreeDp,
                                Precision::TwoDp,
                                {kUnits + R"({"axis":1,"units":"mm"})", kTwoDp}},
                      UnitsCase{"ft",
                                Units::Inches,
                                Precision::ThreeDp,
                                Precision::TwoDp,
                                {kUnits + R"({"axis":1,"units":"ft"})", kTwoDp}},
                      UnitsCase{"degrees",
                                Units::Millimeters,
                                Precision::ThreeDp,
                                Precision::TwoDp,
                                {kUnits + R"({"axis":1,"units":"degrees"})", kTwoDp}},
                      UnitsCase{"in",
                                Units::Millimeters,
                                Precision::ThreeDp,
                                Precision::ThreeDp,
                                {kUnits + R"({"axis":1,"units":"in"})"}},
                      UnitsCase{"in",
                                Units::Millimeters,
                                Precision::OneDp,
                                Precision::OneDp,
                                {kUnits + R"({"axis":1,"units":"in"})"}},
                      UnitsCase{"ft",
                                Units::Inches,
                                Precision::OneDp,
                                Precision::OneDp,
                                {kUnits + R"({"axis":1,"units":"ft"})"}},
                      UnitsCase{"degrees",
                                Units::Millimeters,
                                Precision::TwoDp,
                                Precision::TwoDp,
                                {kUnits + R"({"axis":1,"units":"degrees"})"}}));

// Datum: the active correction is re-zeroed at the last raw reading, then the configuration
// event and the position event follow, in that order.
TEST_F(AxisCommands, DatumWithoutAReadingIsRefused) {
    // A default axis has no last raw reading, so the datum is refused and leaves every axis and
    // the page untouched.
    const auto reply = invoke("datum_axis", {{"axisIndex", 0}});
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json, rejection("No position data available for this axis"));
    EXPECT_EQ(snapshot(*shared).axes, state::default_axes());
    EXPECT_TRUE(page->events().empty());
}

// With raw 0.015625 and preset 0, the offset 0.25 becomes 0 − 0.015625 = −0.015625, so the
// position reads 0. The event writes the offset scaled by 1000 (−15.625), then the position event
// follows with a null angular part.
TEST_F(AxisCommands, DatumOnALinearAxisReadsThePreset) {
    change(0, [](auto& a) {
        a.linear_config = {LengthMM{0.25}, LengthMM{0.0}, {1.0}, std::nullopt};
        a.last_raw_position = 0.015625;
    });

    EXPECT_TRUE(invoke("datum_axis", {{"axisIndex", 0}}).ok);

    const auto datumed = axis(0);
    EXPECT_EQ(datumed.linear_config.offset, LengthMM{-0.015625});
    EXPECT_EQ(datumed.linear_position, LengthMM{0.0});
    // The raw reading itself is kept for later datums.
    EXPECT_EQ(datumed.last_raw_position, 0.015625);
    EXPECT_EQ(page->event_names(),
              (std::vector<std::string>{"axis-linear-config-changed", "axis-position-changed"}));
    EXPECT_EQ(
        page->events()[0].json,
        R"({"axis":0,"linear_config":{"offset":-15.625,"datumPreset":0.0,"scale":1.0,"angleGagePivotDistance":null}})");
    EXPECT_EQ(page->events()[1].json, R"({"axis":0,"linear":0.0,"angular":null})");
}

// A degrees axis uses its axial correction. Its datum yields a stored angle of π/2, which the
// position event writes as 90.0. The linear configuration stays default. The old linear position
// 0.002 is written unchanged, scaled to 2.0.
TEST_F(AxisCommands, DatumOnADegreesAxisWithTheAngleGaugeReadsARightAngle) {
    change(3, [](auto& a) {
        a.units = Units::Degrees;
        a.last_raw_position = 0.0371;
        a.linear_position = LengthMM{0.002};  // an old reading, left as it was
    });

    EXPECT_TRUE(invoke("datum_axis", {{"axisIndex", 3}}).ok);

    const auto datumed = axis(3);
    ASSERT_TRUE(datumed.angular_position.has_value());
    // A double comparison with tolerance, because π/2 comes out of a computation.
    EXPECT_DOUBLE_EQ(datumed.angular_position->value, std::numbers::pi / 2);
    EXPECT_EQ(datumed.linear_config, LinearAxisConfiguration::default_configuration());
    EXPECT_EQ(page->event_names(),
              (std::vector<std::string>{"axis-axial-config-changed", "axis-position-changed"}));
    EXPECT_EQ(page->events()[1].json, R"({"axis":3,"linear":2.0,"angular":90.0})");
}

// Axis 4 is linear units with an angle-gage linear configuration. Axis 5 is degrees with a plain
// axial configuration. The datum clears each axis's position, so both position events carry nulls.
TEST_F(AxisCommands, DatumWithACorrectionOfTheOtherKindLeavesNoPosition) {
    change(4, [](auto& a) {
        a.linear_config = LinearAxisConfiguration::angle_gage_default();
        a.linear_position = LengthMM{0.001};
        a.last_raw_position = 0.02;
    });
    change(5, [](auto& a) {
        a.units = Units::Degrees;
        a.axial_config = LinearAxisConfiguration::default_configuration();
        a.angular_position = AngleDegrees{1.0};
        a.last_raw_position = 0.02;
    });

    EXPECT_TRUE(invoke("datum_axis", {{"axisIndex", 4}}).ok);
    EXPECT_TRUE(invoke("datum_axis", {{"axisIndex", 5}}).ok);

    EXPECT_EQ(axis(4).linear_position, std::nullopt);
    EXPECT_EQ(axis(5).angular_position, std::nullopt);
    // Each datum emits a configuration event and then a position event, so the position events are
    // at 1 and 3.
    ASSERT_EQ(page->events().size(), 4u);
    EXPECT_EQ(page->events()[1].json, R"({"axis":4,"linear":null,"angular":null})");
    EXPECT_EQ(page->events()[3].json, R"({"axis":5,"linear":null,"angular":null})");
}

// A failed first emit is the command's error; the change stays and the second event is never
// emitted, not even to native listeners.
class FailingFirstEmit : public AxisCommands {
  protected:
    // Listeners push from inside the command's emit while the test reads, so both sides take the
    // mutex; the returned copy is read outside it.
    std::vector<std::string> heard() {
        std::lock_guard lock(mutex_);
        return heard_;
    }

    // Registers one recording listener per name. The captured `name` points at a string literal,
    // which lives for the whole program.
    void listen_to(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            app.listen(name, [this, name](const std::string&) {
                std::lock_guard lock(mutex_);
                heard_.push_back(name);
            });
        }
    }

  private:
    // Guards heard_ between listener calls and the test thread.
    std::mutex mutex_;
    // Names in the order the native listeners heard them.
    std::vector<std::string> heard_;
};

// "ft" is stored and precision ends at 2dp although the page refused the units event. The
// precision event is never emitted, not even to the native listener.
TEST_F(FailingFirstEmit, UnitsKeepTheLoweredPrecision) {
    listen_to({"axis-units-changed", "axis-precision-changed"});
    // Only the page refuses; native listeners still hear this event.
    page->refuse_event("axis-units-changed");

    const auto reply = invoke("update_axis_units", {{"axisIndex", 6}, {"units", "ft"}});

    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json, rejection("page refused axis-units-changed"));
    EXPECT_EQ(axis(6).units, Units::Feet);
    EXPECT_EQ(axis(6).precision, Precision::TwoDp);
    EXPECT_EQ(heard(), (std::vector<std::string>{"axis-units-changed"}));
}

// Raw 0.5 gives offset −0.5 and position 0, and both stay even though the configuration event was
// refused. The position event is never heard.
TEST_F(FailingFirstEmit, DatumStays) {
    listen_to({"axis-linear-config-changed", "axis-position-changed"});
    change(0, [](auto& a) { a.last_raw_position = 0.5; });
    page->refuse_event("axis-linear-config-changed");

    const auto reply = invoke("datum_axis", {{"axisIndex", 0}});

    EXPECT_EQ(reply.json, rejection("page refused axis-linear-config-changed"));
    EXPECT_EQ(axis(0).linear_config.offset, LengthMM{-0.5});
    EXPECT_EQ(axis(0).linear_position, LengthMM{0.0});
    EXPECT_EQ(heard(), (std::vector<std::string>{"axis-linear-config-changed"}));
}

// The first event reaches the page. The call is rejected with the text of the second, refused
// event.
TEST_F(FailingFirstEmit, SecondEmitFailureIsTheErrorToo) {
    page->refuse_event("axis-position-changed");
    change(0, [](auto& a) { a.last_raw_position = 0.5; });
    const auto reply = invoke("datum_axis", {{"axisIndex", 0}});
    EXPECT_EQ(reply.json, rejection("page refused axis-position-changed"));
    EXPECT_EQ(page->event_names(), (std::vector<std::string>{"axis-linear-config-changed"}));
}

}  // namespace
}  // namespace scalvue::commands::tests
