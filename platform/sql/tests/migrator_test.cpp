/*
 * Tests migrate, which applies versioned SQL migrations and records each one in schema_migrations
 * with its description, install time, success flag, SHA-384 checksum and execution time. The cases
 * cover applying only the missing versions, refusing recorded states it cannot vouch for, undoing
 * a failed migration entirely, adopting a database made before the bookkeeping through a
 * caller-supplied reader, and lock contention. Comparing the whole file through bytes_of shows
 * that refusals and no-op runs write nothing.
 */
#include "platform/sql/migrator.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/sql/checksum.hpp"
#include "platform/testing/temp_dir.hpp"

namespace platform::sql {
namespace {

using platform::testing::TempDir;

// Version 2 inserts two rows, so the row count of t shows whether it ran zero, one or two times.
const std::vector<Migration> kThree = {
    {1, "create t", "CREATE TABLE t (v INTEGER NOT NULL);"},
    {2, "seed t", "INSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2);"},
    {3, "add u", "CREATE TABLE u (w TEXT);"},
};

std::string bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Members initialise in declaration order, so the directory exists before path, and path before
// the connection opens it.
struct Fixture {
    TempDir dir;
    std::filesystem::path path = dir / "m.db";
    Connection connection = std::move(Connection::open(path).value());

    std::int64_t scalar(std::string_view sql) {
        auto statement = connection.prepare(sql);
        EXPECT_TRUE(statement.has_value()) << statement.error().message;
        EXPECT_TRUE(*statement->step());
        return *statement->row().integer(0);
    }
    // Binds the name as a parameter; true only when exactly one table with that name exists.
    bool has_table(const std::string& name) {
        const Value parameters[] = {name};
        auto statement = connection.prepare(
            "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?");
        EXPECT_TRUE(statement->bind_all(parameters));
        EXPECT_TRUE(*statement->step());
        return *statement->row().integer(0) == 1;
    }
};

// The first run applies 1 and 2. The second applies only 3 and adopts nothing, and t keeps 2 rows,
// so the seed did not run again.
TEST(Migrator, AppliesEachMissingMigrationOnceAndRecordsIt) {
    Fixture f;
    auto report = migrate(f.connection, std::span(kThree).first(2));
    ASSERT_TRUE(report.has_value()) << report.error().text();
    EXPECT_EQ(report->applied, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(f.scalar("SELECT count(*) FROM t"), 2);

    // A later program carries one more; only that one runs.
    report = migrate(f.connection, kThree);
    ASSERT_TRUE(report.has_value()) << report.error().text();
    EXPECT_EQ(report->applied, (std::vector<std::int64_t>{3}));
    EXPECT_TRUE(report->adopted.empty());
    EXPECT_EQ(f.scalar("SELECT count(*) FROM t"), 2);

    // Each record holds an installed_on text of 24 characters, success 1, the SHA-384 of the exact
    // SQL as a blob and a non-negative time, and no extra rows exist.
    auto statement = f.connection.prepare(
        "SELECT version, description, installed_on, success, checksum, execution_time "
        "FROM schema_migrations ORDER BY version");
    for (const auto& migration : kThree) {
        ASSERT_TRUE(*statement->step());
        const Row row = statement->row();
        EXPECT_EQ(*row.integer(0), migration.version);
        EXPECT_EQ(*row.text(1), migration.description);
        EXPECT_EQ(row.text(2)->size(), std::string("2024-01-01T00:00:00.000Z").size());
        EXPECT_EQ(*row.integer(3), 1);
        const auto digest = *sha384(migration.sql);
        EXPECT_EQ(*row.blob(4), Blob(digest.begin(), digest.end()));
        EXPECT_GE(*row.integer(5), 0);
    }
    EXPECT_FALSE(*statement->step());

    // A run with nothing to do must leave the file byte for byte identical.
    const auto before = bytes_of(f.path);
    report = migrate(f.connection, kThree);
    ASSERT_TRUE(report.has_value());
    EXPECT_TRUE(report->applied.empty());
    EXPECT_EQ(bytes_of(f.path), before);
}

// Each case migrates to 2, then changes the records or the program. migrate must refuse with the
// given kind and version before doing any work: table u stays absent and the file bytes are
// unchanged.
TEST(Migrator, RefusesARecordedStateItCannotVouchForAndChangesNothing) {
    struct Case {
        const char* name;
        const char* tamper;  // applied to a database migrated to version 2
        std::vector<Migration> program;
        MigrateErrorKind kind;
        std::int64_t version;
        std::string text;
    };
    // Version 2 gains only a trailing comment, but the checksum covers the exact text, so this
    // still counts as a change.
    auto edited = kThree;
    edited[1].sql += "\n-- edited";
    const Case cases[] = {
        {"failed record", "UPDATE schema_migrations SET success = 0 WHERE version = 2", kThree,
         MigrateErrorKind::PartlyApplied, 2, "migration 2 was left partly applied"},
        {"unknown version",
         "INSERT INTO schema_migrations VALUES (9, 'later', '2030-01-01', 1, x'00', 0)", kThree,
         MigrateErrorKind::UnknownVersion, 9,
         "migration 9 was applied to this database but is unknown to this program"},
        {"recorded checksum changed",
         "UPDATE schema_migrations SET checksum = x'00' WHERE version = 1", kThree,
         MigrateErrorKind::ChecksumMismatch, 1,
         "migration 1 was changed after it was applied (checksum differs)"},
        {"program's text changed", "SELECT 1", edited, MigrateErrorKind::ChecksumMismatch, 2,
         "migration 2 was changed after it was applied (checksum differs)"},
        {"migration dropped from the program",
         "SELECT 1",
         {kThree[0]},
         MigrateErrorKind::UnknownVersion,
         2,
         "migration 2 was applied to this database but is unknown to this program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(migrate(f.connection, std::span(kThree).first(2)).has_value());
        // "SELECT 1" changes nothing, for the cases whose change is in the program.
        ASSERT_TRUE(f.connection.execute(c.tamper));
        const auto before = bytes_of(f.path);

        auto report = migrate(f.connection, c.program);
        ASSERT_FALSE(report.has_value());
        EXPECT_EQ(report.error().kind, c.kind);
        EXPECT_EQ(report.error().version, c.version);
        EXPECT_EQ(report.error().text(), c.text);
        EXPECT_TRUE(report.error().is_refusal());
        EXPECT_FALSE(f.has_table("u"));  // the pending migration did not run
        EXPECT_EQ(bytes_of(f.path), before);
    }
}

// Version 3 creates u and then fails on a missing table. The whole migration is undone: no u, no
// record for 3, and the connection back in autocommit. The result is Failed, not a refusal, and
// carries SQLite's content error as cause; a rerun with valid text applies 3.
TEST(Migrator, AFailingMigrationLeavesNeitherItsChangesNorItsRecord) {
    Fixture f;
    auto broken = kThree;
    broken[2].sql = "CREATE TABLE u (w TEXT);\nINSERT INTO missing VALUES (1);";
    auto report = migrate(f.connection, broken);
    ASSERT_FALSE(report.has_value());
    EXPECT_EQ(report.error().kind, MigrateErrorKind::Failed);
    EXPECT_EQ(report.error().version, 3);
    EXPECT_EQ(report.error().text(), "migration 3 failed: no such table: missing");
    EXPECT_FALSE(report.error().is_refusal());
    ASSERT_TRUE(report.error().cause.has_value());
    EXPECT_TRUE(report.error().cause->is_content_error());
    EXPECT_FALSE(f.has_table("u"));
    EXPECT_EQ(f.scalar("SELECT max(version) FROM schema_migrations"), 2);
    EXPECT_TRUE(f.connection.in_autocommit());

    // The next run applies it again.
    report = migrate(f.connection, kThree);
    ASSERT_TRUE(report.has_value()) << report.error().text();
    EXPECT_EQ(report->applied, (std::vector<std::int64_t>{3}));
}

// t and its rows are created by a plain script with no bookkeeping. The reader reports level 2
// when t exists, so 1 and 2 are recorded as adopted without running (t keeps 2 rows), then 3 is
// applied.
TEST(Migrator, AdoptsADatabaseThatPredatesItsBookkeeping) {
    Fixture f;
    ASSERT_TRUE(f.connection.execute_script(kThree[0].sql + kThree[1].sql));
    // Stays 1 after the second migrate, because a database that already has records does not
    // consult the reader.
    int reads = 0;
    MigrateOptions options{[&](Connection& c) -> Result<std::optional<std::int64_t>, Error> {
        ++reads;
        auto statement = c.prepare("SELECT count(*) FROM sqlite_schema WHERE name = 't'");
        EXPECT_TRUE(*statement->step());
        return std::optional<std::int64_t>(*statement->row().integer(0) == 1 ? 2 : 0);
    }};
    auto report = migrate(f.connection, kThree, options);
    ASSERT_TRUE(report.has_value()) << report.error().text();
    EXPECT_EQ(report->adopted, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(report->applied, (std::vector<std::int64_t>{3}));
    EXPECT_EQ(f.scalar("SELECT count(*) FROM t"), 2);  // the seed did not run twice
    EXPECT_EQ(f.scalar("SELECT count(*) FROM schema_migrations WHERE success = 1"), 3);

    // Once recorded, the reader is not asked again.
    ASSERT_TRUE(migrate(f.connection, kThree, options).has_value());
    EXPECT_EQ(reads, 1);
}

// A reader that cannot name a level (nullopt) and one that names a version the program lacks (7)
// are both refused, because the database already holds a table. The file stays untouched.
TEST(Migrator, RefusesToAdoptASchemaItDoesNotRecognise) {
    for (std::optional<std::int64_t> level :
         {std::optional<std::int64_t>{}, std::optional<std::int64_t>{7}}) {
        Fixture f;
        ASSERT_TRUE(f.connection.execute("CREATE TABLE foreign_table (x)"));
        const auto before = bytes_of(f.path);
        MigrateOptions options{
            [&](Connection&) -> Result<std::optional<std::int64_t>, Error> { return level; }};
        auto report = migrate(f.connection, kThree, options);
        ASSERT_FALSE(report.has_value());
        EXPECT_EQ(report.error().kind, MigrateErrorKind::UnrecognisedSchema);
        EXPECT_TRUE(report.error().is_refusal());
        EXPECT_EQ(report.error().text(),
                  "the database holds a schema that no known migration made");
        EXPECT_EQ(bytes_of(f.path), before);
    }
}

// A schema_migrations table of another shape is not accepted. SQLite fails when reading it, so the
// kind is Database, the cause is a content error, and text() is SQLite's message alone.
TEST(Migrator, ForeignBookkeepingTableIsAContentError) {
    Fixture f;
    ASSERT_TRUE(f.connection.execute("CREATE TABLE schema_migrations (id TEXT)"));
    auto report = migrate(f.connection, kThree);
    ASSERT_FALSE(report.has_value());
    EXPECT_EQ(report.error().kind, MigrateErrorKind::Database);
    ASSERT_TRUE(report.error().cause.has_value());
    EXPECT_TRUE(report.error().cause->is_content_error());
    EXPECT_EQ(report.error().text(), "no such column: version");
}

// A second connection holds an exclusive lock with an uncommitted insert. The waiter's migrate
// fails within its 20 ms timeout as Database with a BUSY cause, is not a refusal, and leaves the
// file unchanged.
TEST(Migrator, LockedDatabaseFailsAsBusyAndIsLeftAsItWas) {
    Fixture f;
    ASSERT_TRUE(migrate(f.connection, std::span(kThree).first(1)).has_value());
    auto holder = std::move(Connection::open(f.path).value());
    ASSERT_TRUE(holder.execute_script("BEGIN EXCLUSIVE; INSERT INTO t VALUES (5);"));
    const auto before = bytes_of(f.path);

    auto waiter = std::move(
        Connection::open(f.path, OpenOptions{.busy_timeout = std::chrono::milliseconds(20)})
            .value());
    auto report = migrate(waiter, kThree);
    ASSERT_FALSE(report.has_value());
    EXPECT_EQ(report.error().kind, MigrateErrorKind::Database);
    EXPECT_FALSE(report.error().is_refusal());
    EXPECT_EQ(report.error().cause->code & 0xff, SQLITE_BUSY);
    EXPECT_FALSE(report.error().cause->is_content_error());
    EXPECT_EQ(bytes_of(f.path), before);
}

}  // namespace
}  // namespace platform::sql
