/*
 * Exercises the SQLite wrapper against real files in a temporary directory: opening, prepare's
 * one-statement rule, parameter binding, the Row readers' strict typing, scripts, transactions,
 * lock contention, and the split of errors into content errors and errors of the file's
 * surroundings. Checks that mask a code with 0xff compare only the primary SQLite result code, so
 * an extended code still matches.
 */
#include "platform/sql/connection.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/sql/checksum.hpp"
#include "platform/sql/transaction.hpp"
#include "platform/testing/temp_dir.hpp"

namespace platform::sql {
namespace {

using platform::testing::TempDir;

// Records a failure carrying SQLite's message when the open fails, then moves the connection out
// of the Result.
Connection open_ok(const std::filesystem::path& path, OpenOptions options = {}) {
    auto connection = Connection::open(path, options);
    EXPECT_TRUE(connection.has_value()) << connection.error().message;
    return std::move(connection).value();
}

// Expects exactly one row and returns its first column; used with count(*) queries.
std::int64_t count(Connection& connection, std::string_view sql) {
    auto statement = connection.prepare(sql);
    EXPECT_TRUE(statement.has_value());
    EXPECT_TRUE(*statement->step());
    return *statement->row().integer(0);
}

// Query, fragment and percent-escape characters sit in both the folder and the file name. After
// the connection closes, the folder must hold exactly one entry and the temporary directory
// exactly one folder, so the path was opened literally rather than read as a URI.
TEST(Connection, OpensThePathLiterallyEvenWithUriCharacters) {
    TempDir dir;
    const auto folder = dir / "data?mode=ro#x%41";
    std::filesystem::create_directory(folder);
    const auto path = folder / "app.db?mode=memory";
    {
        auto connection = open_ok(path);
        ASSERT_TRUE(connection.execute("CREATE TABLE t (x INTEGER)"));
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// With create off, a missing file fails with primary code CANTOPEN, is not created as a side
// effect, and is classed as a surroundings error.
TEST(Connection, MissingFileWithoutCreateFailsAsCannotOpen) {
    TempDir dir;
    auto connection = Connection::open(dir / "absent.db", OpenOptions{.create = false});
    ASSERT_FALSE(connection.has_value());
    EXPECT_EQ(connection.error().code & 0xff, SQLITE_CANTOPEN);
    EXPECT_FALSE(connection.error().is_content_error());
    EXPECT_FALSE(std::filesystem::exists(dir / "absent.db"));
}

// Reopening a file made read-only must fail with exactly SQLITE_READONLY. Root ignores file
// permissions, so the test is skipped there.
TEST(Connection, ReadOnlyFileIsRefused) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes to read-only files";
    }
    TempDir dir;
    const auto path = dir / "app.db";
    { auto connection = open_ok(path); }
    ::chmod(path.c_str(), 0444);
    auto connection = Connection::open(path);
    ASSERT_FALSE(connection.has_value());
    EXPECT_EQ(connection.error().code, SQLITE_READONLY);
    EXPECT_FALSE(connection.error().is_content_error());
}

// A trailing semicolon, comment and whitespace are accepted. A second statement, an empty text or
// a comment-only text is refused. A syntax error keeps plain SQLITE_ERROR and counts as a content
// error.
TEST(Connection, PrepareTakesExactlyOneStatement) {
    TempDir dir;
    auto connection = open_ok(dir / "a.db");
    EXPECT_TRUE(connection.prepare("SELECT 1; -- trailing comment\n  ").has_value());
    EXPECT_FALSE(connection.prepare("SELECT 1; SELECT 2").has_value());
    EXPECT_FALSE(connection.prepare("").has_value());
    EXPECT_FALSE(connection.prepare("  -- only a comment").has_value());
    auto broken = connection.prepare("SELEC 1");
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().code, SQLITE_ERROR);
    EXPECT_TRUE(broken.error().is_content_error());
}

// A text holding a quote, a statement separator and a comment marker is bound, not spliced, so it
// reads back unchanged.
TEST(Connection, ParametersAreBoundNeverSpliced) {
    TempDir dir;
    auto connection = open_ok(dir / "a.db");
    ASSERT_TRUE(connection.execute("CREATE TABLE t (v)"));
    const std::string kHostile = "x'); DROP TABLE t; --";
    const Value values[] = {kHostile};
    ASSERT_TRUE(connection.execute("INSERT INTO t (v) VALUES (?)", values));
    auto statement = connection.prepare("SELECT v FROM t");
    ASSERT_TRUE(*statement->step());
    EXPECT_EQ(*statement->row().text(0), kHostile);

    // Surplus values are refused with both counts in the message before anything runs, so the
    // table still has 1 row.
    const Value too_many[] = {std::int64_t{1}, std::int64_t{2}};
    auto refused = connection.execute("INSERT INTO t (v) VALUES (?)", too_many);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "statement takes 1 parameters, 2 given");
    EXPECT_EQ(count(connection, "SELECT count(*) FROM t"), 1);
}

// Every reader is tried against one value of each storage class plus NULL. The matching reader
// succeeds, real widens an integer, and the optional readers turn NULL into nullopt. Each mismatch
// is a content error whose message gives the index, the column name, the expected type and the
// found type. Index 5 equals column_count, so it is out of range.
TEST(Row, ReadersCheckTheStoredTypeStrictly) {
    TempDir dir;
    auto connection = open_ok(dir / "a.db");
    ASSERT_TRUE(
        connection.execute_script("CREATE TABLE t (i, r, s, b, n);"
                                  "INSERT INTO t VALUES (7, 2.5, 'text', x'0102', NULL);"));
    auto statement = connection.prepare("SELECT i, r, s, b, n FROM t");
    ASSERT_TRUE(*statement->step());
    const Row row = statement->row();
    EXPECT_EQ(row.column_count(), 5);

    EXPECT_EQ(*row.integer(0), 7);
    EXPECT_EQ(*row.real(0), 7.0);  // integers widen to reals, as in SQLite itself
    EXPECT_EQ(*row.real(1), 2.5);
    EXPECT_EQ(*row.text(2), "text");
    EXPECT_EQ(*row.blob(3), (Blob{1, 2}));
    EXPECT_EQ(*row.optional_real(4), std::nullopt);
    EXPECT_EQ(*row.optional_text(4), std::nullopt);
    EXPECT_EQ(*row.optional_real(1), 2.5);
    EXPECT_EQ(*row.optional_text(2), "text");

    struct Mismatch {
        std::optional<Error> error;
        std::string message;
    };
    // Keeps only the error, or nullopt if the read wrongly succeeded, so results of different
    // types fit in one table.
    auto error_of = [](auto result) -> std::optional<Error> {
        if (result.has_value()) {
            return std::nullopt;
        }
        return std::move(result).error();
    };
    const Mismatch mismatches[] = {
        {error_of(row.integer(1)), "column 1 (r): expected an integer, found a real"},
        {error_of(row.real(2)), "column 2 (s): expected a real, found a text"},
        {error_of(row.text(0)), "column 0 (i): expected a text, found an integer"},
        {error_of(row.blob(2)), "column 2 (s): expected a blob, found a text"},
        {error_of(row.real(4)), "column 4 (n): expected a real, found NULL"},
        {error_of(row.optional_text(3)), "column 3 (b): expected a text, found a blob"},
        {error_of(row.optional_real(2)), "column 2 (s): expected a real, found a text"},
        {error_of(row.integer(5)), "column 5 out of range: the row has 5"},
    };
    for (const auto& m : mismatches) {
        ASSERT_TRUE(m.error.has_value()) << m.message;
        EXPECT_EQ(m.error->message, m.message);
        EXPECT_TRUE(m.error->is_content_error()) << m.message;
    }
}

// Casting the blob to TEXT stores it with the text type, but its bytes are not valid UTF-8, so
// text() must refuse it.
TEST(Row, TextMustBeValidUtf8) {
    TempDir dir;
    auto connection = open_ok(dir / "a.db");
    ASSERT_TRUE(connection.execute_script(
        "CREATE TABLE t (name TEXT); INSERT INTO t VALUES (CAST(x'58ff' AS TEXT));"));
    auto statement = connection.prepare("SELECT name FROM t");
    ASSERT_TRUE(*statement->step());
    auto name = statement->row().text(0);
    ASSERT_FALSE(name.has_value());
    EXPECT_EQ(name.error().message, "column 0 (name): text is not valid UTF-8");
}

// The third statement breaks NOT NULL, so the script stops there. The first insert stays because
// it ran outside a transaction, and the fourth never runs, which gives a count of 1.
TEST(Connection, ScriptRunsInOrderAndStopsAtTheFirstFailure) {
    TempDir dir;
    auto connection = open_ok(dir / "a.db");
    auto ran = connection.execute_script(
        "CREATE TABLE t (v INTEGER NOT NULL);\n"
        "INSERT INTO t VALUES (1);\n"
        "INSERT INTO t VALUES (NULL);\n"
        "INSERT INTO t VALUES (3);\n");
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().code & 0xff, SQLITE_CONSTRAINT);
    EXPECT_EQ(count(connection, "SELECT count(*) FROM t"), 1);
}

// Dropping an uncommitted transaction returns the connection to autocommit and discards the insert
// of 1. After the committed Deferred one, the count is 1.
TEST(Transaction, RollsBackUnlessCommitted) {
    TempDir dir;
    auto connection = open_ok(dir / "a.db");
    ASSERT_TRUE(connection.execute("CREATE TABLE t (v INTEGER)"));
    {
        auto transaction = Transaction::begin(connection, Transaction::Mode::Immediate);
        ASSERT_TRUE(transaction.has_value());
        ASSERT_TRUE(connection.execute("INSERT INTO t VALUES (1)"));
        EXPECT_FALSE(connection.in_autocommit());
    }
    EXPECT_TRUE(connection.in_autocommit());
    EXPECT_EQ(count(connection, "SELECT count(*) FROM t"), 0);
    {
        auto transaction = Transaction::begin(connection, Transaction::Mode::Deferred);
        ASSERT_TRUE(connection.execute("INSERT INTO t VALUES (2)"));
        ASSERT_TRUE(transaction->commit());
    }
    EXPECT_EQ(count(connection, "SELECT count(*) FROM t"), 1);
}

// The holder keeps an EXCLUSIVE transaction open. The waiter can fail with BUSY at prepare or at
// the first step, so the error is taken from whichever failed.
TEST(Connection, LockHeldElsewhereIsBusyNotBadContent) {
    TempDir dir;
    auto holder = open_ok(dir / "a.db");
    ASSERT_TRUE(holder.execute("CREATE TABLE t (v INTEGER)"));
    ASSERT_TRUE(holder.execute_script("BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);"));

    auto waiter = open_ok(dir / "a.db", OpenOptions{.busy_timeout = std::chrono::milliseconds(50)});
    auto read = waiter.prepare("SELECT count(*) FROM t");
    Error error = read.has_value() ? read->step().error() : read.error();
    EXPECT_EQ(error.code & 0xff, SQLITE_BUSY);
    EXPECT_EQ(error.message, "database is locked");
    EXPECT_FALSE(error.is_content_error());
}

// Codes about the SQL or the file's bytes, including an extended constraint code, are content
// errors. Locks, a full disk, I/O, permissions, memory and interruption are not.
TEST(Error, ContentErrorsAreTheFileNotItsSurroundings) {
    const int content[] = {SQLITE_ERROR, SQLITE_CONSTRAINT_CHECK, SQLITE_MISMATCH, SQLITE_CORRUPT,
                           SQLITE_NOTADB};
    const int surroundings[] = {SQLITE_BUSY,       SQLITE_LOCKED,   SQLITE_FULL,
                                SQLITE_IOERR_READ, SQLITE_READONLY, SQLITE_CANTOPEN,
                                SQLITE_PERM,       SQLITE_NOMEM,    SQLITE_INTERRUPT};
    for (int code : content) {
        EXPECT_TRUE((Error{code, ""}.is_content_error())) << code;
    }
    for (int code : surroundings) {
        EXPECT_FALSE((Error{code, ""}.is_content_error())) << code;
    }
}

// Compares sha384 through to_hex with fixed lowercase digests of 96 hex digits, which is the whole
// 48-byte digest.
TEST(Checksum, Sha384OfKnownTexts) {
    EXPECT_EQ(to_hex(*sha384("abc")),
              "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed"
              "8086072ba1e7cc2358baeca134c825a7");
    EXPECT_EQ(to_hex(*sha384("")),
              "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da"
              "274edebfe76f65fbd51ad2f14898b95b");
}

}  // namespace
}  // namespace platform::sql
