/*
 * Tests open_database on real files in temporary directories. A fresh directory gets the migrated
 * schema, the seed rows and the migration records; version-2 files migrate to version 4 keeping
 * every value; refused or foreign files are moved aside whole and replaced. A sound file whose
 * axis rows break their column rules is kept, and only the axes fall back. Locked, read-only and
 * directory-shaped paths fail without changing anything. The helpers read tables back through Peek
 * as one text per row, so whole tables compare as lists of strings.
 */
#include "persistence/open_database.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <system_error>
#include <utility>

#include "migrations/migrations.hpp"
#include "persistence/queries.hpp"
#include "persistence/settings.hpp"
#include "persistence/tests/support.hpp"
#include "platform/sql/migrator.hpp"

namespace scalvue::persistence::tests {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The columns after units, in axis_rows order, from linear_offset to fractional_mode; every seeded
// axis shares them, with no linear pivot distance.
const std::string kSeedRow = "0.0|0.0|1.0|NULL|0.0|90.0|1.0|215.9|3dp|decimal";

// Every value of every axis row, one text per row.
std::vector<std::string> axis_rows(Peek& peek) {
    // ifnull is needed because concatenating a NULL in SQLite makes the whole text NULL.
    return peek.column(
        "SELECT axis_index || '|' || name || '|' || units || '|' || linear_offset || '|' || "
        "linear_datum_preset || '|' || linear_scale || '|' || "
        "ifnull(linear_angle_gage_pivot_distance, 'NULL') || '|' || axial_offset || '|' || "
        "axial_datum_preset || '|' || axial_scale || '|' || "
        "ifnull(axial_angle_gage_pivot_distance, 'NULL') || '|' || precision || '|' || "
        "fractional_mode FROM axes ORDER BY axis_index");
}

std::vector<std::string> app_config(Peek& peek) {
    return peek.column("SELECT key || '=' || ifnull(value, 'NULL') FROM app_config ORDER BY key");
}

// Whether a value of the given column is admitted by the table's CHECK.
bool accepts(Peek& peek, const std::string& column, const std::string& value) {
    // Probes axis 7 and then puts back units and fractional_mode, the two columns it is used on,
    // so a passed probe does not leak into later checks; a CHECK refusal shows as a failed run.
    const platform::sql::Value parameters[] = {value};
    auto statement =
        peek.connection().prepare("UPDATE axes SET " + column + " = ? WHERE axis_index = 7");
    EXPECT_TRUE(statement->bind_all(parameters));
    const bool accepted = statement->run().has_value();
    peek.run("UPDATE axes SET units = 'in', fractional_mode = 'decimal' WHERE axis_index = 7");
    return accepted;
}

std::vector<std::string> backups(const std::filesystem::path& dir) {
    std::vector<std::string> found;
    // Matches the backup names of set_aside for app.db: a UTC time stamp, an optional counter,
    // then .bak.
    const std::regex pattern(R"(app\.db\.\d{8}T\d{6}Z(-\d+)?\.bak)");
    for (const auto& name : file_names(dir)) {
        if (std::regex_match(name, pattern)) {
            found.push_back(name);
        }
    }
    return found;
}

TEST(OpenDatabase, FreshFileGetsTheSchemaTheSeedAndTheRecords) {
    TempDir dir;
    // The nested directories do not exist yet, so open_database must create every missing level.
    const auto data = dir / "nested" / "com.tarvimox.Scalvue";
    auto database = open_database(data);
    ASSERT_TRUE(database.has_value()) << database.error();
    // After the open, only app.db lies in the directory: no backup and no companion file.
    EXPECT_THAT(file_names(data), ElementsAre("app.db"));

    Peek peek(data / "app.db");
    EXPECT_THAT(
        axis_rows(peek),
        ElementsAre("0|X|in|" + kSeedRow, "1|Y|in|" + kSeedRow, "2|Angle|degrees|" + kSeedRow,
                    "3|Axis 4|in|" + kSeedRow, "4|Axis 5|in|" + kSeedRow, "5|Axis 6|in|" + kSeedRow,
                    "6|Axis 7|in|" + kSeedRow, "7|Axis 8|in|" + kSeedRow));
    // A fresh file stores only number_axes_shown; no default port row exists until one is chosen.
    EXPECT_THAT(app_config(peek), ElementsAre("number_axes_shown=3"));
    // The four migrations are recorded with their checksums; changing the SQL of any migration
    // changes its checksum and fails this check.
    EXPECT_THAT(peek.column("SELECT version || ' ' || description || ' ' || success || ' ' || "
                            "hex(checksum) FROM schema_migrations ORDER BY version"),
                ElementsAre(HasSubstr("1 initial schema 1 FE7CE09F"),
                            HasSubstr("2 add number axes shown 1 C9F7AB1E"),
                            HasSubstr("3 add feet unit 1 CCF504D5"),
                            HasSubstr("4 add 16ths simple 1 513EE12A")));

    const auto settings = load_settings(*database);
    EXPECT_EQ(settings.default_port, std::nullopt);
    EXPECT_EQ(settings.number_axes_shown, 3);
    std::vector<std::string> names;
    for (const auto& axis : settings.axes) {
        names.push_back(axis.name);
    }
    EXPECT_THAT(names,
                ElementsAre("X", "Y", "Angle", "Axis 4", "Axis 5", "Axis 6", "Axis 7", "Axis 8"));
    EXPECT_EQ(settings.axes[2].units, state::Units::Degrees);
    // Stored millimetres load as metres: 90.0 becomes 0.09, and the unset linear pivot distance
    // loads as none.
    EXPECT_EQ(settings.axes[0].axial_config.datum_preset.value, 90.0 * 0.001);
    EXPECT_EQ(settings.axes[0].axial_config.angle_gage_pivot_distance->value, 215.9 * 0.001);
    EXPECT_EQ(settings.axes[0].linear_config.angle_gage_pivot_distance, std::nullopt);

    // A second start changes nothing.
    const auto before = bytes_of(data / "app.db");
    ASSERT_TRUE(open_database(data).has_value());
    EXPECT_EQ(bytes_of(data / "app.db"), before);
}

TEST(OpenDatabase, PathIsTakenLiterallyWithUriCharacters) {
    TempDir dir;
    // Characters with a meaning in SQLite URIs are kept as part of the directory name, never read
    // as query or fragment.
    const auto data = dir / "data?mode=ro#frag%20";
    ASSERT_TRUE(open_database(data).has_value());
    EXPECT_THAT(file_names(data), ElementsAre("app.db"));
}

TEST(OpenDatabase, DirectoryThatCannotBeCreatedFails) {
    TempDir dir;
    // A regular file where a directory must go makes creation fail; the error carries the
    // operating system's message alone, and the file keeps its content.
    write_file(dir / "blocked", "a file where a directory should be");
    auto database = open_database(dir / "blocked" / "data");
    ASSERT_FALSE(database.has_value());
    // The operating system's text alone.
    EXPECT_EQ(database.error(), std::make_error_code(std::errc::not_a_directory).message());
    EXPECT_EQ(bytes_of(dir / "blocked"), "a file where a directory should be");
}

// Version-2 databases of two kinds: with migration records, and written before records were
// kept. Both must come up to version 4 with every value intact.
void make_recorded_version_2(const std::filesystem::path& path) {
    // The migrator applies only the first two migrations, so records exist for versions 1 and 2.
    auto connection = std::move(platform::sql::Connection::open(path).value());
    ASSERT_TRUE(platform::sql::migrate(connection, migrations::all().first(2)).has_value());
}
void make_unrecorded_version_2(const std::filesystem::path& path) {
    Peek peek(path);
    // Running the migration SQL directly builds the version-2 schema without any schema_migrations
    // records.
    peek.run(migrations::all()[0].sql + migrations::all()[1].sql);
}
// Table names are case-blind in SQLite: a table created as AXES is the table axes.
void make_unrecorded_version_2_with_upper_case_name(const std::filesystem::path& path) {
    // Only the first occurrence is replaced, so just the CREATE of axes is renamed.
    std::string initial = migrations::all()[0].sql;
    const std::string kCreate = "CREATE TABLE axes";
    initial.replace(initial.find(kCreate), kCreate.size(), "CREATE TABLE AXES");
    Peek peek(path);
    peek.run(initial + migrations::all()[1].sql);
}

TEST(OpenDatabase, VersionTwoFileMigratesToFourKeepingEveryValue) {
    const std::pair<const char*, void (*)(const std::filesystem::path&)> kinds[] = {
        {"recorded", &make_recorded_version_2},
        {"unrecorded", &make_unrecorded_version_2},
        {"unrecorded, table named in upper case", &make_unrecorded_version_2_with_upper_case_name},
    };
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(kind);
        TempDir dir;
        const auto path = dir / "app.db";
        make(path);
        std::vector<std::string> rows_before;
        {
            Peek peek(path);
            // Non-seed values in every column of axis 1, other texts on axis 5, and both
            // app_config keys, so a migration that rebuilt a table and lost or reset a value would
            // show.
            peek.run(
                "UPDATE axes SET name = 'Spindle', units = 'mm', linear_offset = 12.5, "
                "linear_datum_preset = -3.25, linear_scale = 1.0001, "
                "linear_angle_gage_pivot_distance = 40.0, axial_offset = 0.5, "
                "axial_datum_preset = 45.0, axial_scale = 0.99, "
                "axial_angle_gage_pivot_distance = NULL, precision = '1dp', "
                "fractional_mode = '64ths' WHERE axis_index = 1;"
                "UPDATE axes SET fractional_mode = '32nds', precision = '2dp' WHERE axis_index = 5;"
                "UPDATE app_config SET value = '6' WHERE key = 'number_axes_shown';"
                "INSERT INTO app_config VALUES ('default_port', '/dev/ttyUSB0');");
            // Before migrating, the version-2 CHECKs refuse the values that migrations 3 and 4
            // add.
            EXPECT_FALSE(accepts(peek, "units", "ft"));
            EXPECT_FALSE(accepts(peek, "fractional_mode", "16ths_simplified"));
            rows_before = axis_rows(peek);
        }

        auto database = open_database(dir.path());
        ASSERT_TRUE(database.has_value()) << database.error();
        // A version-2 file is migrated in place, never moved aside.
        EXPECT_THAT(file_names(dir.path()), ElementsAre("app.db"));
        Peek peek(path);
        EXPECT_EQ(axis_rows(peek), rows_before);
        EXPECT_THAT(app_config(peek),
                    ElementsAre("default_port=/dev/ttyUSB0", "number_axes_shown=6"));
        EXPECT_THAT(peek.column("SELECT version FROM schema_migrations ORDER BY version"),
                    ElementsAre("1", "2", "3", "4"));
        EXPECT_TRUE(accepts(peek, "units", "ft"));
        EXPECT_TRUE(accepts(peek, "fractional_mode", "16ths_simplified"));

        const auto settings = load_settings(*database);
        EXPECT_EQ(settings.axes[1].name, "Spindle");
        EXPECT_EQ(settings.axes[1].fractional_mode, state::FractionalMode::SixtyFourths);
        EXPECT_EQ(settings.default_port, "/dev/ttyUSB0");
        EXPECT_EQ(settings.number_axes_shown, 6);
    }
}

// Each case spoils the file in its own way; after the open, exactly one backup must hold the
// spoiled bytes, a fresh app.db must load defaults, and the log must give the reason.
TEST(OpenDatabase, RefusedOrForeignFileIsMovedAsideWholeAndAFreshOneTakesItsPlace) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> spoil;
        const char* reason;  // as logged
    };
    // Copies a fresh current database and then runs one SQL text on it, so each tampered file
    // differs from a sound one in one way only.
    auto tamper = [](std::string sql) {
        return [sql](const std::filesystem::path& path) {
            copy_fresh_database(path);
            Peek(path).run(sql);
        };
    };
    const Case cases[] = {
        {"tampered checksum",
         tamper("UPDATE schema_migrations SET checksum = x'00' WHERE version = 1"),
         "migration 1 was changed after it was applied (checksum differs)"},
        {"unknown version",
         tamper("INSERT INTO schema_migrations VALUES (9, 'from a later program', "
                "'2030-01-01T00:00:00.000Z', 1, x'00', 0)"),
         "migration 9 was applied to this database but is unknown to this program"},
        {"failed record", tamper("UPDATE schema_migrations SET success = 0 WHERE version = 3"),
         "migration 3 was left partly applied"},
        {"foreign bookkeeping",
         tamper("DROP TABLE schema_migrations;"
                "CREATE TABLE schema_migrations (id TEXT)"),
         "no such column: version"},
        {"axes table dropped by hand", tamper("DROP TABLE axes"), "the table axes is missing"},
        {"foreign tables",
         [](const std::filesystem::path& path) {
             // Tables with the right names but other columns are refused as a schema no migration
             // made.
             Peek(path).run(
                 "CREATE TABLE axes (id INTEGER, label TEXT); "
                 "CREATE TABLE app_config (k, v);");
         },
         "the database holds a schema that no known migration made"},
        {"view in place of a table",
         [](const std::filesystem::path& path) {
             // Even a view with every expected column under the name axes is refused, since no
             // migration creates a view.
             Peek(path).run(
                 "CREATE TABLE app_config (key TEXT PRIMARY KEY NOT NULL, value TEXT);"
                 "CREATE VIEW axes AS SELECT 0 AS axis_index, 'X' AS name, 0.0 AS linear_offset, "
                 "0.0 AS linear_datum_preset, 1.0 AS linear_scale, "
                 "NULL AS linear_angle_gage_pivot_distance, 0.0 AS axial_offset, "
                 "90.0 AS axial_datum_preset, 1.0 AS axial_scale, "
                 "215.9 AS axial_angle_gage_pivot_distance, 'in' AS units, '3dp' AS precision, "
                 "'decimal' AS fractional_mode;");
         },
         "the database holds a schema that no known migration made"},
        {"not a database",
         [](const std::filesystem::path& path) {
             write_file(path, std::string(5000, 'x').append("not a database at all"));
         },
         "file is not a database"},
        {"truncated database",
         [](const std::filesystem::path& path) {
             copy_fresh_database(path);
             {
                 // Enough rows to span many pages, so that a cut loses some.
                 Peek peek(path);
                 peek.run(
                     "CREATE TABLE filler (x TEXT);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                     "WHERE i < 300) INSERT INTO filler SELECT hex(randomblob(100)) FROM n;");
             }
             const auto bytes = bytes_of(path);
             // Keeps the first half of the bytes, so the header survives but pages go missing.
             write_file(path, bytes.substr(0, bytes.size() / 2));
         },
         "database disk image is malformed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears earlier log lines so this case reads only its own.
        take_log_lines();
        TempDir dir;
        const auto path = dir / "app.db";
        c.spoil(path);
        // Taken before the open so the backup can be compared byte for byte.
        const auto spoiled = bytes_of(path);

        auto database = open_database(dir.path());
        ASSERT_TRUE(database.has_value()) << database.error();

        const auto moved = backups(dir.path());
        ASSERT_EQ(moved.size(), 1u) << ::testing::PrintToString(file_names(dir.path()));
        EXPECT_EQ(bytes_of(dir / moved[0]), spoiled);
        // The directory ends up with the fresh file and the one backup; no companion file is left
        // behind.
        EXPECT_THAT(file_names(dir.path()), ElementsAre("app.db", moved[0]));

        const auto settings = load_settings(*database);
        EXPECT_EQ(settings.axes[0].name, "X");
        EXPECT_EQ(settings.number_axes_shown, 3);

        const auto log = take_log_lines();
        EXPECT_THAT(log, HasSubstr("Moved an unusable database aside and started a fresh one"));
        EXPECT_THAT(log, HasSubstr(moved[0]));
        EXPECT_THAT(log, HasSubstr(c.reason));
    }
}

// Runs `edit` while the CREATE TABLE text of `axes` reads `lifted` in place of `kept`, as a tool
// that writes the schema behind SQLite's back could; the text is then put back.
auto with_schema_lifted(std::string kept, std::string lifted, std::string edit) {
    // Each step uses its own connection, so the edit runs on a connection that read the lifted
    // schema text when it opened.
    return [=](const std::filesystem::path& path) {
        auto rewrite = [&](const std::string& from, const std::string& to) {
            // The texts are put into single quotes unescaped, so kept and lifted must contain no
            // single quote.
            const std::string replace = "replace(sql, '" + from + "', '" + to + "')";
            Peek(path).run("PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = " +
                           replace + " WHERE name = 'axes';");
        };
        rewrite(kept, lifted);
        Peek(path).run(edit);
        rewrite(lifted, kept);
    };
}

// These files are not refused, though quick_check finds values their columns forbid: the file
// stays in place unchanged, the port and the number of axes shown load, and only the axes fall
// back to the defaults, with the load error in the log.
TEST(OpenDatabase, SoundFileWithValuesItsColumnsForbidIsKeptAndItsOtherSettingsLoad) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> spoil;
        const char* error;  // of the axes load
    };
    const Case cases[] = {
        {"CHECK",
         [](const std::filesystem::path& path) {
             // ignore_check_constraints lets the update store values the CHECK forbids; the load
             // error names the units only, since units are checked before precision.
             Peek(path).run(
                 "PRAGMA ignore_check_constraints = ON;"
                 "UPDATE axes SET units = 'FT', precision = '9dp' WHERE axis_index = 2;");
         },
         "Invalid units: FT"},
        {"NOT NULL",
         with_schema_lifted(R"("name" TEXT NOT NULL)", R"("name" TEXT)",
                            "UPDATE axes SET name = NULL WHERE axis_index = 4"),
         "column 1 (name): expected a text, found NULL"},
        {"STRICT type",
         with_schema_lifted(R"("linear_scale" REAL)", R"("linear_scale" ANY)",
                            "UPDATE axes SET linear_scale = 'x' WHERE axis_index = 5"),
         "column 4 (linear_scale): expected a real, found a text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto path = dir / "app.db";
        copy_fresh_database(path);
        Peek(path).run(
            "INSERT INTO app_config VALUES ('default_port', 'COM7');"
            "UPDATE app_config SET value = '6' WHERE key = 'number_axes_shown';");
        c.spoil(path);
        // Ensures the spoiled file really breaks its rules, so the case cannot pass without a
        // fault to handle.
        ASSERT_NE(Peek(path).one("PRAGMA quick_check"), "ok");
        const auto spoiled = bytes_of(path);
        take_log_lines();

        auto database = open_database(dir.path());
        ASSERT_TRUE(database.has_value()) << database.error();
        EXPECT_THAT(file_names(dir.path()), ElementsAre("app.db"));
        EXPECT_TRUE(bytes_of(path) == spoiled);

        const auto settings = load_settings(*database);
        EXPECT_EQ(settings.default_port, "COM7");
        EXPECT_EQ(settings.number_axes_shown, 6);
        EXPECT_EQ(settings.axes, state::default_axes());
        EXPECT_THAT(
            take_log_lines(),
            HasSubstr(std::string("WARNING: Failed to load axes, using defaults: ") + c.error));
    }
}

// The two opens will usually fall in the same UTC second, so the second backup needs its own name,
// with a counter; the first 16 bytes, "garbage number " and the digit, tell the two apart.
TEST(OpenDatabase, SecondSpoiledFileInTheSameSecondGetsItsOwnBackupName) {
    TempDir dir;
    for (int i = 0; i < 2; ++i) {
        write_file(dir / "app.db", "garbage number " + std::to_string(i) + std::string(600, '-'));
        ASSERT_TRUE(open_database(dir.path()).has_value());
    }
    auto moved = backups(dir.path());
    ASSERT_EQ(moved.size(), 2u);
    std::vector<std::string> contents = {bytes_of(dir / moved[0]).substr(0, 16),
                                         bytes_of(dir / moved[1]).substr(0, 16)};
    // Sorted because the backup names, and so their order, are not known in advance.
    std::sort(contents.begin(), contents.end());
    EXPECT_THAT(contents, ElementsAre("garbage number 0", "garbage number 1"));
}

// An exclusive transaction with a pending write holds the lock; with a 50 ms busy timeout the open
// fails with "database is locked" and must not treat the file as spoiled.
TEST(OpenDatabase, LockedFileTakesTheFatalPathAndStaysByteForByte) {
    TempDir dir;
    { ASSERT_TRUE(open_database(dir.path()).has_value()); }
    const auto path = dir / "app.db";
    Peek holder(path);
    holder.run("BEGIN EXCLUSIVE; UPDATE axes SET name = 'held' WHERE axis_index = 0;");
    const auto before = bytes_of(path);
    const auto names_before = file_names(dir.path());

    auto database =
        open_database(dir.path(), DatabaseOptions{.busy_timeout = std::chrono::milliseconds(50)});
    ASSERT_FALSE(database.has_value());
    EXPECT_EQ(database.error(), "database is locked");
    EXPECT_EQ(bytes_of(path), before);
    EXPECT_EQ(file_names(dir.path()), names_before);
    EXPECT_TRUE(backups(dir.path()).empty());
}

// The file is being created under an exclusive lock by another connection; the open must fail
// without taking the half-made file for a foreign one.
TEST(OpenDatabase, FreshFileLockedWhileBeingCreatedIsNotMovedAside) {
    TempDir dir;
    const auto path = dir / "app.db";
    Peek holder(path);
    holder.run("BEGIN EXCLUSIVE; CREATE TABLE placeholder (x);");
    auto database =
        open_database(dir.path(), DatabaseOptions{.busy_timeout = std::chrono::milliseconds(20)});
    ASSERT_FALSE(database.has_value());
    EXPECT_EQ(database.error(), "database is locked");
    EXPECT_TRUE(backups(dir.path()).empty());
}

TEST(OpenDatabase, ReadOnlyFileTakesTheFatalPathUntouched) {
    // root can write to a file without write permission, so the fatal path would not be reached.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes to read-only files";
    }
    TempDir dir;
    { ASSERT_TRUE(open_database(dir.path()).has_value()); }
    const auto path = dir / "app.db";
    // With only owner_read, the open fails with SQLite's read-only error, and nothing is moved
    // aside.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    const auto before = bytes_of(path);
    auto database = open_database(dir.path());
    ASSERT_FALSE(database.has_value());
    EXPECT_EQ(database.error(), "attempt to write a readonly database");
    EXPECT_EQ(bytes_of(path), before);
    EXPECT_TRUE(backups(dir.path()).empty());
}

TEST(OpenDatabase, DirectoryInPlaceOfTheFileTakesTheFatalPathUntouched) {
    TempDir dir;
    // A directory named app.db cannot be opened as a database and must neither be moved nor
    // removed.
    std::filesystem::create_directory(dir / "app.db");
    auto database = open_database(dir.path());
    ASSERT_FALSE(database.has_value());
    EXPECT_EQ(database.error(), "unable to open database file");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "app.db"));
    EXPECT_TRUE(backups(dir.path()).empty());
}

}  // namespace
}  // namespace scalvue::persistence::tests
