/*
 * Tests for the axis-setting operations on the shared application state. Each operation takes the
 * state, an axis index and usually the announcer. It checks the index before it touches the lock,
 * writes the change under the write lock, and emits a change event only after the lock is
 * released. The tests prepare the axes with the fixture's `edit`, read the result with `snapshot`,
 * and compare what was announced with the events the fake page recorded. The datum and read
 * operations are also covered, and they announce nothing.
 */
#include "state/setting_operations.hpp"

#include "state/tests/state_fixture.hpp"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace scalvue::state;
using orvex_hardware::corrections::AngleDegrees;
using orvex_hardware::corrections::LengthMM;
using orvex_hardware::corrections::LinearAxisConfiguration;
using orvex_hardware::corrections::RatioCoefficient;
using Event = platform::testing::FakePage::Event;

using SettingOps = scalvue::testing::StateFixture;

TEST_F(SettingOps, NameIsStoredThenAnnouncedAfterTheRelease) {
    std::vector<bool> lock_free_during_emit;
    app.listen("axis-name-changed", [&](const std::string&) {
        // A listener that can take the read lock proves the write lock was released before the
        // event went out; if the operation emitted while still holding it, this would record
        // false.
        lock_free_during_emit.push_back(state.try_read().has_value());
    });
    EXPECT_TRUE(run(set_axis_name(state, 7, "Z", announcer)));
    // An empty name is accepted and announced like any other name, so the second event carries
    // "name":"".
    EXPECT_TRUE(run(set_axis_name(state, 7, "", announcer)));
    EXPECT_EQ(page->events(),
              (std::vector<Event>{{"axis-name-changed", R"({"axis":7,"name":"Z"})"},
                                  {"axis-name-changed", R"({"axis":7,"name":""})"}}));
    EXPECT_EQ(snapshot().axes[7].name, "");
    // Only axis 7 was written; its neighbour keeps the default name, so the index is not off by
    // one.
    EXPECT_EQ(snapshot().axes[6].name, "Axis");
    EXPECT_EQ(lock_free_during_emit, (std::vector<bool>{true, true}));
}

TEST_F(SettingOps, AxisEightIsRefusedAtOnceEvenWhileTheLockIsHeld) {
    // With the write lock held here, any operation that locked before checking its index would
    // never finish, so each refusal below also shows that the range check comes first.
    auto writer = state.try_write();
    ASSERT_TRUE(writer);
    const auto refusals = {
        run(set_axis_name(state, 8, "X", announcer)),
        run(set_axis_units(state, 8, Units::Inches, announcer)),
        run(set_axis_precision(state, 9, Precision::OneDp, announcer)),
        run(set_axis_fractional_mode(state, 100, FractionalMode::Sixteenths, announcer)),
        run(set_axis_linear_config(state, 8, LinearAxisConfiguration::default_configuration(),
                                   announcer)),
        run(set_axis_axial_config(state, 8, LinearAxisConfiguration::default_configuration(),
                                  announcer)),
    };
    for (const auto& refusal : refusals) {
        ASSERT_FALSE(refusal);
        EXPECT_EQ(refusal.error(), "Axis index must be between 0 and 7");
    }
    const auto datum = run(datum_axis_from_raw_position(state, 8));
    ASSERT_FALSE(datum);
    EXPECT_EQ(datum.error(), "Axis index must be between 0 and 7");
    // The writer must go before `snapshot`, whose `try_read` fails while a write guard is alive.
    writer.reset();
    EXPECT_TRUE(page->events().empty());
    EXPECT_EQ(snapshot().axes, default_axes());
}

TEST_F(SettingOps, UnitsLowerThreeDecimalsExceptForInches) {
    struct Case {
        Precision before;
        Units units;
        Precision after;
        std::vector<Event> events;
    };
    // Only a change to millimetres or degrees while at 3dp lowers the precision to 2dp, and that
    // adds a second, precision event. Inches keep 3dp, and precisions already below three are left
    // alone.
    const Case cases[] = {
        {Precision::ThreeDp,
         Units::Millimeters,
         Precision::TwoDp,
         {{"axis-units-changed", R"({"axis":1,"units":"mm"})"},
          {"axis-precision-changed", R"({"axis":1,"precision":"2dp"})"}}},
        {Precision::ThreeDp,
         Units::Degrees,
         Precision::TwoDp,
         {{"axis-units-changed", R"({"axis":1,"units":"degrees"})"},
          {"axis-precision-changed", R"({"axis":1,"precision":"2dp"})"}}},
        {Precision::ThreeDp,
         Units::Inches,
         Precision::ThreeDp,
         {{"axis-units-changed", R"({"axis":1,"units":"in"})"}}},
        {Precision::OneDp,
         Units::Feet,
         Precision::OneDp,
         {{"axis-units-changed", R"({"axis":1,"units":"ft"})"}}},
        {Precision::TwoDp,
         Units::Degrees,
         Precision::TwoDp,
         {{"axis-units-changed", R"({"axis":1,"units":"degrees"})"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events.front().json);
        // Earlier cases leave their own precision and units behind, so each case sets its starting
        // precision afresh.
        edit([&](AppState& s) { s.axes[1].precision = c.before; });
        // Only the events emitted by this case are compared: the tail after the count taken here.
        const auto before = page->events().size();
        EXPECT_TRUE(run(set_axis_units(state, 1, c.units, announcer)));
        const auto events = page->events();
        EXPECT_EQ(
            std::vector<Event>(events.begin() + static_cast<std::ptrdiff_t>(before), events.end()),
            c.events);
        EXPECT_EQ(snapshot().axes[1].units, c.units);
        EXPECT_EQ(snapshot().axes[1].precision, c.after);
    }
}

TEST_F(SettingOps, FailedEmitIsTheResultAndTheChangeStays) {
    page->fail_with("page is gone");
    const auto units = run(set_axis_units(state, 0, Units::Millimeters, announcer));
    ASSERT_FALSE(units);
    EXPECT_EQ(units.error(), "page is gone");
    EXPECT_EQ(snapshot().axes[0].units, Units::Millimeters);
    // The whole change, including the precision step, was stored even though announcing it failed.
    EXPECT_EQ(snapshot().axes[0].precision, Precision::TwoDp);

    const auto name = run(set_axis_name(state, 0, "kept", announcer));
    ASSERT_FALSE(name);
    EXPECT_EQ(name.error(), "page is gone");
    EXPECT_EQ(snapshot().axes[0].name, "kept");
}

TEST_F(SettingOps, PrecisionModeAndConfigsAreStoredAsGiven) {
    // 0.0015 mm appears as "offset":1.5 in the announced payload, so the payload carries the
    // offset scaled by 1000; a missing pivot distance appears as null.
    const LinearAxisConfiguration offset_1_5{LengthMM{0.0015}, LengthMM{0.0}, RatioCoefficient{1.0},
                                             std::nullopt};
    edit([](AppState& s) { s.axes[2].linear_position = LengthMM{0.5}; });
    EXPECT_TRUE(run(set_axis_precision(state, 2, Precision::ThreeDp, announcer)));
    EXPECT_TRUE(run(set_axis_fractional_mode(state, 2, FractionalMode::SixtyFourths, announcer)));
    EXPECT_TRUE(run(set_axis_linear_config(state, 2, offset_1_5, announcer)));
    EXPECT_TRUE(run(set_axis_axial_config(state, 2, offset_1_5, announcer)));
    EXPECT_EQ(page->events(),
              (std::vector<Event>{
                  {"axis-precision-changed", R"({"axis":2,"precision":"3dp"})"},
                  {"axis-fractional-mode-changed", R"({"axis":2,"fractional_mode":"64ths"})"},
                  {"axis-linear-config-changed",
                   R"({"axis":2,"linear_config":{"offset":1.5,"datumPreset":0.0,"scale":1.0,)"
                   R"("angleGagePivotDistance":null}})"},
                  {"axis-axial-config-changed",
                   R"({"axis":2,"axial_config":{"offset":1.5,"datumPreset":0.0,"scale":1.0,)"
                   R"("angleGagePivotDistance":null}})"},
              }));
    const RealAxis axis = snapshot().axes[2];
    EXPECT_EQ(axis.linear_config, offset_1_5);
    EXPECT_EQ(axis.axial_config, offset_1_5);
    // Not recomputed: the next reading applies the new configuration.
    EXPECT_EQ(axis.linear_position, LengthMM{0.5});
}

TEST_F(SettingOps, DatumNeedsAReading) {
    // Before any position update there is no raw reading to datum from, so the operation fails and
    // leaves the axes at their defaults.
    const auto datum = run(datum_axis_from_raw_position(state, 0));
    ASSERT_FALSE(datum);
    EXPECT_EQ(datum.error(), "No position data available for this axis");
    EXPECT_EQ(snapshot().axes, default_axes());
}

TEST_F(SettingOps, DatumOfALinearAxisReadsTheDatumPreset) {
    // Raw reading 0.123 on a linear axis: the datum stores offset -0.123, so the corrected
    // position becomes 0.123 + (-0.123) = 0.0. The raw reading itself is kept.
    run(update_axis_position(state, 0, 0.123));
    const auto datum = run(datum_axis_from_raw_position(state, 0));
    ASSERT_TRUE(datum);
    EXPECT_FALSE(datum->axial);
    EXPECT_EQ(datum->config.offset, LengthMM{-0.123});
    EXPECT_EQ(datum->linear_position, LengthMM{0.0});
    EXPECT_EQ(datum->angular_position, std::nullopt);
    const RealAxis axis = snapshot().axes[0];
    EXPECT_EQ(axis.linear_config, datum->config);
    EXPECT_EQ(axis.last_raw_position, 0.123);
}

TEST_F(SettingOps, DatumOfAnAxisInDegrees) {
    // The angle gauge reads a right angle; the linear position is left as it was.
    edit([](AppState& s) {
        s.axes[1].units = Units::Degrees;
        s.axes[1].last_raw_position = 0.04;
        s.axes[1].linear_position = LengthMM{0.04};
    });
    // For a degrees axis the datum is axial: only `axial_config` is rewritten, and the result
    // carries an angle while the linear position stays 0.04.
    const auto gauge = run(datum_axis_from_raw_position(state, 1));
    ASSERT_TRUE(gauge);
    EXPECT_TRUE(gauge->axial);
    EXPECT_EQ(gauge->angular_position, AngleDegrees{std::numbers::pi / 2});
    EXPECT_EQ(gauge->linear_position, LengthMM{0.04});
    EXPECT_EQ(snapshot().axes[1].axial_config, gauge->config);
    EXPECT_EQ(snapshot().axes[1].linear_config, LinearAxisConfiguration::default_configuration());

    // Without a pivot distance the axial correction yields a length, which a degrees axis drops.
    edit([](AppState& s) {
        s.axes[2].units = Units::Degrees;
        s.axes[2].axial_config = LinearAxisConfiguration::default_configuration();
        s.axes[2].last_raw_position = 0.04;
        s.axes[2].angular_position = AngleDegrees{1.0};
    });
    // The default axial configuration has no pivot distance, so no angle can be derived, and the
    // stored angle of 1.0 is cleared rather than kept.
    const auto plain = run(datum_axis_from_raw_position(state, 2));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->angular_position, std::nullopt);
    EXPECT_EQ(snapshot().axes[2].angular_position, std::nullopt);
    // Neither datum announced anything.
    EXPECT_TRUE(page->events().empty());
}

TEST_F(SettingOps, NumberOfAxesShownIsClampedAndRead) {
    // Requests are clamped into 1..8: 0 is stored as 1, and 9 and 255 are stored as 8. The setter
    // returns the stored value and the reader returns the same value.
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {{0, 1}, {1, 1}, {3, 3},
                                                           {8, 8}, {9, 8}, {255, 8}};
    for (const auto& [requested, stored] : cases) {
        EXPECT_EQ(run(set_number_axes_shown(state, requested)), stored);
        EXPECT_EQ(run(read_number_axes_shown(state)), stored);
    }
    EXPECT_TRUE(page->events().empty());
}

TEST_F(SettingOps, PortGetters) {
    // The fixture starts without a connected device, so both getters are empty.
    EXPECT_EQ(run(read_default_port(state)), std::nullopt);
    EXPECT_EQ(run(read_connected_port(state)), std::nullopt);
    const auto port =
        orvex_hardware::DevicePort::daskel_v3("COM7", orvex_hardware::SerialBaudRate::B2400, "1.0");
    run(set_connected_device(state, port));
    // After a device is connected, the default port is its port name and the connected port is the
    // whole device port.
    EXPECT_EQ(run(read_default_port(state)), "COM7");
    EXPECT_EQ(run(read_connected_port(state)), port);
}

}  // namespace
