/*
 * Checks the configuration queries against a real database file: each test copies a fresh store,
 * changes its tables by hand through a separate Peek connection, then calls load_axes,
 * load_default_port, load_settings or the save functions. Table-driven cases build one fresh store
 * per case, so an edit in one case never reaches the next. Expected errors are compared as exact
 * strings. The settings tests also read the process log through take_log_lines, to check which
 * fallbacks were reported and which were not.
 */
#include "persistence/queries.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "persistence/settings.hpp"
#include "persistence/tests/support.hpp"

namespace scalvue::persistence::tests {
namespace {

using ::testing::HasSubstr;

// Runs f on the store's connection and returns whatever with_connection returns, so a query
// function such as load_axes can be passed by name.
template <class F>
auto with(FreshStore& store, F f) {
    return store.database.with_connection(f);
}

// The column CHECKs keep bad texts out; a hand edit can switch them off.
constexpr const char* kIgnoreChecks = "PRAGMA ignore_check_constraints = ON;";

TEST(LoadAxes, FailsOnTheFirstBadRowOrAWrongCount) {
    struct Case {
        const char* name;
        std::string edit;
        std::string error;  // empty: loads
    };
    // The "first bad row wins" case breaks rows 6 and 5 but expects only row 5's error, so rows
    // are decoded in axis_index order and loading stops at the first failure. The last case
    // rebuilds axes without column types or CHECKs so that name can hold an integer, and deletes a
    // row so that only 7 remain. It expects the decode error rather than the count error.
    const Case cases[] = {
        {"seed", "", ""},
        {"seven rows", "DELETE FROM axes WHERE axis_index = 4",
         "Expected 8 axes in database, found 7"},
        {"no rows", "DELETE FROM axes", "Expected 8 axes in database, found 0"},
        {"bad enumeration text",
         std::string(kIgnoreChecks) + "UPDATE axes SET units = 'FT' WHERE axis_index = 3",
         "Invalid units: FT"},
        {"first bad row wins",
         std::string(kIgnoreChecks) +
             "UPDATE axes SET precision = 'lots' WHERE axis_index = 6;"
             "UPDATE axes SET fractional_mode = 'halves' WHERE axis_index = 5;",
         "Invalid fractional mode: halves"},
        {"infinite offset", "UPDATE axes SET linear_offset = 1e999 WHERE axis_index = 1",
         "invalid type: null, expected f64"},
        {"infinite pivot loads as absent",
         "UPDATE axes SET axial_angle_gage_pivot_distance = -1e999 WHERE axis_index = 1", ""},
        {"row decoding comes before the count",
         "DELETE FROM axes WHERE axis_index = 0;"
         "CREATE TABLE t AS SELECT * FROM axes; DROP TABLE axes;"
         "CREATE TABLE axes (axis_index, name, linear_offset, linear_datum_preset, linear_scale,"
         " linear_angle_gage_pivot_distance, axial_offset, axial_datum_preset, axial_scale,"
         " axial_angle_gage_pivot_distance, units, precision, fractional_mode);"
         "INSERT INTO axes SELECT * FROM t; UPDATE axes SET name = 42 WHERE axis_index = 7;",
         "column 1 (name): expected a text, found an integer"},
        {"text that is not UTF-8",
         "UPDATE axes SET name = CAST(x'41ff' AS TEXT) WHERE axis_index = 2",
         "column 1 (name): text is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshStore store;
        // The seed case has an empty edit and only checks that the untouched copy loads.
        if (!c.edit.empty()) {
            Peek(store.path).run(c.edit);
        }
        auto axes = with(store, load_axes);
        // An empty expected error means the load must succeed; streaming axes.error() shows why if
        // it did not.
        if (c.error.empty()) {
            ASSERT_TRUE(axes.has_value()) << axes.error();
        } else {
            ASSERT_FALSE(axes.has_value());
            EXPECT_EQ(axes.error(), c.error);
        }
    }

    // Lowercase 'ft' and '16ths_simplified' are texts that load, and a positive infinite pivot
    // distance comes back as nullopt like the negative one above, while an infinite offset fails
    // instead.
    FreshStore store;
    Peek(store.path)
        .run(
            "UPDATE axes SET axial_angle_gage_pivot_distance = 1e999, "
            "fractional_mode = '16ths_simplified', units = 'ft' WHERE axis_index = 1");
    auto axes = with(store, load_axes);
    ASSERT_TRUE(axes.has_value());
    EXPECT_EQ((*axes)[1].axial_config.angle_gage_pivot_distance, std::nullopt);
    EXPECT_EQ((*axes)[1].units, state::Units::Feet);
    EXPECT_EQ((*axes)[1].fractional_mode, state::FractionalMode::SixteenthsSimplified);
}

TEST(LoadAxes, PositionFollowsAxisIndexOrderNotTheStoredNumbers) {
    FreshStore store;
    // Rows inserted out of order come back sorted.
    Peek(store.path)
        .run(
            "CREATE TABLE t AS SELECT * FROM axes; DELETE FROM axes;"
            "INSERT INTO axes SELECT * FROM t ORDER BY axis_index DESC;");
    auto axes = with(store, load_axes);
    ASSERT_TRUE(axes.has_value()) << axes.error();
    // X and Axis 8 are the first and last names at indexes 0 and 7. They still land at positions 0
    // and 7 after the reversed insert, so position comes from sorting by axis_index, not from
    // stored row order.
    EXPECT_EQ((*axes)[0].name, "X");
    EXPECT_EQ((*axes)[7].name, "Axis 8");
}

TEST(LoadDefaultPort, RowValueOrNone) {
    struct Case {
        std::string edit;
        std::optional<std::string> port;
    };
    // A missing row and a NULL value both give nullopt, while an empty string is kept as an empty
    // port rather than treated as absent.
    const Case cases[] = {
        {"", std::nullopt},
        {"INSERT INTO app_config VALUES ('default_port', NULL)", std::nullopt},
        {"INSERT INTO app_config VALUES ('default_port', '')", ""},
        {"INSERT INTO app_config VALUES ('default_port', 'COM3')", "COM3"},
    };
    for (const auto& c : cases) {
        FreshStore store;
        if (!c.edit.empty()) {
            Peek(store.path).run(c.edit);
        }
        auto port = with(store, load_default_port);
        ASSERT_TRUE(port.has_value()) << port.error();
        EXPECT_EQ(*port, c.port) << c.edit;
    }
}

TEST(LoadSettings, EachSettingFallsBackOnItsOwn) {
    struct Case {
        std::string edit;
        std::uint8_t number_axes_shown;
        std::string logged;  // empty: nothing
    };
    const std::string kPrefix = "WARNING: Failed to load number_axes_shown, using default: ";
    // Each case leaves the axes alone and varies only number_axes_shown. A missing row, NULL, 12
    // and 255 all give 8, and 0 gives 1, all without a log line. Only text that fails to parse as
    // a uint8 is logged: 256 overflows, and a leading space, a minus sign or empty text is
    // rejected. '+5' parses as 5.
    const Case cases[] = {
        {"DELETE FROM app_config WHERE key = 'number_axes_shown'", 8, ""},
        {"UPDATE app_config SET value = NULL WHERE key = 'number_axes_shown'", 8, ""},
        {"UPDATE app_config SET value = '0' WHERE key = 'number_axes_shown'", 1, ""},
        {"UPDATE app_config SET value = '5' WHERE key = 'number_axes_shown'", 5, ""},
        {"UPDATE app_config SET value = '+5' WHERE key = 'number_axes_shown'", 5, ""},
        {"UPDATE app_config SET value = '12' WHERE key = 'number_axes_shown'", 8, ""},
        {"UPDATE app_config SET value = '255' WHERE key = 'number_axes_shown'", 8, ""},
        {"UPDATE app_config SET value = '256' WHERE key = 'number_axes_shown'", 8,
         kPrefix + "number too large to fit in target type"},
        {"UPDATE app_config SET value = ' 3' WHERE key = 'number_axes_shown'", 8,
         kPrefix + "invalid digit found in string"},
        {"UPDATE app_config SET value = '-1' WHERE key = 'number_axes_shown'", 8,
         kPrefix + "invalid digit found in string"},
        {"UPDATE app_config SET value = '' WHERE key = 'number_axes_shown'", 8,
         kPrefix + "cannot parse integer from empty string"},
    };
    // Drains whatever earlier tests logged, so the first case sees only its own lines.
    take_log_lines();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        FreshStore store;
        Peek(store.path).run(c.edit);
        const auto settings = load_settings(store.database);
        EXPECT_EQ(settings.number_axes_shown, c.number_axes_shown);
        EXPECT_EQ(settings.axes[0].name, "X");
        // Only app_config was edited, so the axes load from the table and the default-axes flag
        // stays false.
        EXPECT_FALSE(settings.default_axes_used);
        const auto log = take_log_lines();
        if (c.logged.empty()) {
            EXPECT_EQ(log, "");
        } else {
            // The logger puts an ERROR level ahead of the WARNING message and ends the line with a
            // newline.
            EXPECT_THAT(log, HasSubstr("ERROR " + c.logged + "\n"));
        }
    }

    // Breaking only the axes (7 rows) makes just the axes fall back. The port inserted in the same
    // edit and the stored number_axes_shown of 3 still load.
    FreshStore store;
    Peek(store.path)
        .run(
            "DELETE FROM axes WHERE axis_index = 0;"
            "INSERT INTO app_config VALUES ('default_port', 'COM9');");
    const auto settings = load_settings(store.database);
    EXPECT_EQ(settings.axes, state::default_axes());
    EXPECT_TRUE(settings.default_axes_used);
    EXPECT_EQ(settings.default_port, "COM9");
    EXPECT_EQ(settings.number_axes_shown, 3);
    EXPECT_THAT(take_log_lines(), HasSubstr("ERROR WARNING: Failed to load axes, using defaults: "
                                            "Expected 8 axes in database, found 7\n"));
}

// With both tables dropped, every setting takes its fallback, and each failure is logged on its
// own with the database's error text.
TEST(LoadSettings, UnreadableTablesGiveEveryFallback) {
    FreshStore store;
    Peek(store.path).run("DROP TABLE app_config; DROP TABLE axes;");
    take_log_lines();
    const auto settings = load_settings(store.database);
    EXPECT_EQ(settings.default_port, std::nullopt);
    EXPECT_EQ(settings.axes, state::default_axes());
    EXPECT_EQ(settings.number_axes_shown, 8);
    const auto log = take_log_lines();
    EXPECT_THAT(log,
                HasSubstr("WARNING: Failed to load axes, using defaults: no such table: axes"));
    EXPECT_THAT(log, HasSubstr("WARNING: Failed to load number_axes_shown, using default: "
                               "no such table: app_config"));
}

TEST(Saves, WriteWhatTheyAreGiven) {
    FreshStore store;
    Peek peek(store.path);
    auto config = [&] {
        return peek.column("SELECT key || '=' || value FROM app_config ORDER BY key");
    };
    auto run = [&](auto save) {
        auto saved = with(store, save);
        ASSERT_TRUE(saved.has_value()) << saved.error();
    };

    run([](platform::sql::Connection& c) { return save_default_port(c, "COM3"); });
    // Saving the same port twice still leaves a single default_port row.
    run([](platform::sql::Connection& c) { return save_default_port(c, "COM3"); });
    EXPECT_THAT(config(), ::testing::ElementsAre("default_port=COM3", "number_axes_shown=3"));
    // Saving nullopt removes the row, and a second removal when it is already gone still succeeds.
    run([](platform::sql::Connection& c) { return save_default_port(c, std::nullopt); });
    run([](platform::sql::Connection& c) { return save_default_port(c, std::nullopt); });
    EXPECT_THAT(config(), ::testing::ElementsAre("number_axes_shown=3"));

    // The saved count is clamped before writing: 0 is stored as 1, 200 as 8, and 5 unchanged.
    for (auto [number, stored] : {std::pair<int, const char*>{0, "1"}, {200, "8"}, {5, "5"}}) {
        run([n = number](platform::sql::Connection& c) {
            return save_number_axes_shown(c, static_cast<std::uint8_t>(n));
        });
        EXPECT_EQ(peek.one("SELECT value FROM app_config WHERE key = 'number_axes_shown'"), stored);
    }
    run([](platform::sql::Connection& c) { return save_number_axes_shown(c, 4); });
    peek.run("DELETE FROM app_config WHERE key = 'number_axes_shown'");
    // After the row is deleted by hand, the same save writes it again instead of failing or doing
    // nothing.
    run([](platform::sql::Connection& c) { return save_number_axes_shown(c, 4); });
    EXPECT_EQ(peek.one("SELECT value FROM app_config WHERE key = 'number_axes_shown'"), "4");

    state::RealAxis axis = state::default_axes()[0];
    // Quotes, a semicolon and a comment marker in the name must round-trip unchanged through save
    // and load.
    axis.name = "it's \"quoted\"; DROP TABLE axes; --";
    axis.linear_config.offset.value = 0.0254;
    axis.units = state::Units::Feet;
    // save_axis_parameters turns the axis into the row for index 5, and save_axis writes it. Feet
    // is stored as 'ft', and the offset is written 1000 times larger, 0.0254 becoming 25.4. The
    // pivot distances come from the default first axis.
    run([&](platform::sql::Connection& c) { return save_axis(c, *save_axis_parameters(axis, 5)); });
    EXPECT_EQ(peek.one("SELECT name || '|' || linear_offset || '|' || units || '|' || "
                       "ifnull(linear_angle_gage_pivot_distance, 'NULL') || '|' || "
                       "axial_angle_gage_pivot_distance FROM axes WHERE axis_index = 5"),
              axis.name + "|25.4|ft|NULL|85.75");
    auto loaded = with(store, load_axes);
    EXPECT_EQ((*loaded)[5].name, axis.name);

    // A row deleted by hand is made again, whole, and the axes load once more.
    peek.run("DELETE FROM axes WHERE axis_index = 6");
    axis.name = "Remade";
    axis.precision = state::Precision::OneDp;
    run([&](platform::sql::Connection& c) { return save_axis(c, *save_axis_parameters(axis, 6)); });
    // The deleted row is back, so the table again has the 8 rows load_axes requires.
    EXPECT_EQ(peek.one("SELECT count(*) FROM axes"), "8");
    // Every column of the remade row is filled from the axis, not just the changed ones, including
    // scale 1.0 and axial preset 90.0.
    EXPECT_EQ(
        peek.one("SELECT name || '|' || linear_offset || '|' || linear_datum_preset || '|' || "
                 "linear_scale || '|' || ifnull(linear_angle_gage_pivot_distance, 'NULL') || "
                 "'|' || axial_offset || '|' || axial_datum_preset || '|' || axial_scale || "
                 "'|' || axial_angle_gage_pivot_distance || '|' || units || '|' || "
                 "precision || '|' || fractional_mode FROM axes WHERE axis_index = 6"),
        "Remade|25.4|0.0|1.0|NULL|0.0|90.0|1.0|85.75|ft|1dp|decimal");
    loaded = with(store, load_axes);
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    EXPECT_EQ((*loaded)[6].name, "Remade");
    EXPECT_EQ((*loaded)[6].precision, state::Precision::OneDp);
}

}  // namespace
}  // namespace scalvue::persistence::tests
