/*
 * Brings a database up to date through forward migrations, and records each one in a
 * schema_migrations table. migrate first hashes every migration's SQL. Then, in one deferred
 * transaction, it creates the table and reads its rows, refusing an unfinished row, an unknown
 * version or a changed checksum; given an adopt_level reader and no rows, it records the
 * migrations up to the reader's level as applied. Each migration still missing then runs in its
 * own immediate transaction together with its row, after the table is checked again under the
 * lock. The run's duration is written in a separate statement after the commit.
 */
#include "platform/sql/migrator.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/sql/checksum.hpp"
#include "platform/sql/transaction.hpp"

namespace platform::sql {

namespace {

// STRICT makes SQLite reject values of the wrong column type, and read_records relies on that when
// it reads version as an integer and checksum as a blob.
constexpr std::string_view kCreateBookkeeping = R"(CREATE TABLE IF NOT EXISTS schema_migrations (
    version INTEGER PRIMARY KEY NOT NULL,
    description TEXT NOT NULL,
    installed_on TEXT NOT NULL,
    success INTEGER NOT NULL,
    checksum BLOB NOT NULL,
    execution_time INTEGER NOT NULL
) STRICT)";

// execution_time is in nanoseconds; -1 until the run's duration is known, 0 for an adopted one.
constexpr std::string_view kInsertRecord =
    "INSERT INTO schema_migrations "
    "(version, description, installed_on, success, checksum, execution_time) "
    "VALUES (?, ?, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), 1, ?, ?)";

// Holds only what the checks need. Adopted rows added in memory carry an empty checksum, which is
// never compared because the checks run before adoption.
struct Record {
    std::int64_t version = 0;
    bool success = false;
    Blob checksum;
};

MigrateError database_error(Error cause, std::int64_t version = 0) {
    return MigrateError{MigrateErrorKind::Database, version, std::move(cause)};
}

MigrateError refusal(MigrateErrorKind kind, std::int64_t version) {
    return MigrateError{kind, version, std::nullopt};
}

// Rows come back in ascending version order. A column of an unexpected storage type fails the
// whole read with a mismatch error instead of skipping the row.
Result<std::vector<Record>, Error> read_records(Connection& connection) {
    auto statement = connection.prepare(
        "SELECT version, success, checksum FROM schema_migrations ORDER BY version");
    if (!statement) {
        return err(std::move(statement).error());
    }
    std::vector<Record> records;
    while (true) {
        auto more = statement->step();
        if (!more) {
            return err(std::move(more).error());
        }
        if (!*more) {
            return records;
        }
        const Row row = statement->row();
        auto version = row.integer(0);
        auto success = row.integer(1);
        auto checksum = row.blob(2);
        if (!version) {
            return err(std::move(version).error());
        }
        if (!success) {
            return err(std::move(success).error());
        }
        if (!checksum) {
            return err(std::move(checksum).error());
        }
        records.push_back(Record{*version, *success != 0, std::move(checksum).value()});
    }
}

// installed_on and success are filled in by the SQL itself: the current UTC time in ISO-8601 form
// with milliseconds, and 1.
Result<void, Error> record(Connection& connection, const Migration& migration,
                           const Sha384& checksum, std::int64_t execution_time) {
    const Value parameters[] = {
        migration.version,
        migration.description,
        Blob(checksum.begin(), checksum.end()),
        execution_time,
    };
    return connection.execute(kInsertRecord, parameters);
}

bool is_recorded(const std::vector<Record>& records, std::int64_t version) {
    return std::any_of(records.begin(), records.end(),
                       [&](const Record& r) { return r.version == version; });
}

}  // namespace

// Every kind except Failed and Database counts as a refusal, and refusals carry no SQLite cause.
bool MigrateError::is_refusal() const {
    return kind != MigrateErrorKind::Failed && kind != MigrateErrorKind::Database;
}

std::string MigrateError::text() const {
    // Refusals have no cause, so reason is empty for them and is used only by the Failed and
    // Database cases.
    const std::string reason = cause ? cause->message : std::string();
    switch (kind) {
        case MigrateErrorKind::PartlyApplied:
            return fmt::format("migration {} was left partly applied", version);
        case MigrateErrorKind::UnknownVersion:
            return fmt::format(
                "migration {} was applied to this database but is unknown to this program",
                version);
        case MigrateErrorKind::ChecksumMismatch:
            return fmt::format("migration {} was changed after it was applied (checksum differs)",
                               version);
        case MigrateErrorKind::UnrecognisedSchema:
            return "the database holds a schema that no known migration made";
        case MigrateErrorKind::Failed:
            return fmt::format("migration {} failed: {}", version, reason);
        case MigrateErrorKind::Database:
            return reason;
    }
    // Reached only when kind holds a value outside the enumerators, which an enum class can still
    // hold.
    return reason;
}

Result<MigrationReport, MigrateError> migrate(Connection& connection,
                                              std::span<const Migration> migrations,
                                              const MigrateOptions& options) {
    // Hashing every text up front keeps checksums[i] in line with migrations[i], and a digest
    // failure then stops before the database is touched.
    std::vector<Sha384> checksums;
    for (const auto& migration : migrations) {
        auto digest = sha384(migration.sql);
        if (!digest) {
            return err(database_error(std::move(digest).error(), migration.version));
        }
        checksums.push_back(*digest);
    }
    // Returns the index of a version in migrations by linear search; if a version appears twice,
    // its first occurrence is found.
    auto find = [&](std::int64_t version) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < migrations.size(); ++i) {
            if (migrations[i].version == version) {
                return i;
            }
        }
        return std::nullopt;
    };

    MigrationReport report;
    std::vector<Record> records;
    {
        // Checking and adopting read first and write only when there is something to write, so a
        // current database opens even while another connection holds a write lock.
        auto transaction = Transaction::begin(connection, Transaction::Mode::Deferred);
        if (!transaction) {
            return err(database_error(std::move(transaction).error()));
        }
        // IF NOT EXISTS makes this a no-op on a database that already has the table.
        if (auto created = connection.execute(kCreateBookkeeping); !created) {
            return err(database_error(std::move(created).error()));
        }
        auto read = read_records(connection);
        if (!read) {
            return err(database_error(std::move(read).error()));
        }
        records = std::move(read).value();

        // The three checks each run over all the rows in turn, so a partly applied row is reported
        // before any unknown or changed one, whatever their versions.
        for (const auto& r : records) {
            if (!r.success) {
                return err(refusal(MigrateErrorKind::PartlyApplied, r.version));
            }
        }
        for (const auto& r : records) {
            if (!find(r.version)) {
                return err(refusal(MigrateErrorKind::UnknownVersion, r.version));
            }
        }
        for (const auto& r : records) {
            // find cannot fail here, because the loop above already refused every unknown version.
            const auto& expected = checksums[*find(r.version)];
            // Passing both ranges means a stored checksum of the wrong length also counts as a
            // mismatch.
            if (!std::equal(r.checksum.begin(), r.checksum.end(), expected.begin(),
                            expected.end())) {
                return err(refusal(MigrateErrorKind::ChecksumMismatch, r.version));
            }
        }

        // Adoption is considered only when the table has no rows at all.
        if (records.empty() && options.adopt_level) {
            auto level = options.adopt_level(connection);
            if (!level) {
                return err(database_error(std::move(level).error()));
            }
            // Level 0 needs no matching migration and adopts nothing; any other level must be a
            // version in the set. With versions 1, 2 and 3, level 2 records 1 and 2, level 5 is
            // refused, and "none" is refused and reported as version 0.
            if (!*level || (**level != 0 && !find(**level))) {
                return err(refusal(MigrateErrorKind::UnrecognisedSchema, level->value_or(0)));
            }
            // The loop relies on ascending versions and stops at the first migration above the
            // level.
            for (std::size_t i = 0; i < migrations.size() && migrations[i].version <= **level;
                 ++i) {
                if (auto recorded = record(connection, migrations[i], checksums[i], 0); !recorded) {
                    return err(database_error(std::move(recorded).error(), migrations[i].version));
                }
                // Adopted versions join the in-memory records so the run loop below skips them.
                records.push_back(Record{migrations[i].version, true, {}});
                report.adopted.push_back(migrations[i].version);
            }
        }
        // Committing here ends the read-only check before any write lock is taken for a migration.
        if (auto committed = transaction->commit(); !committed) {
            return err(database_error(std::move(committed).error()));
        }
    }

    // records is the snapshot taken before this loop; each migration is checked again under its
    // own lock.
    for (std::size_t i = 0; i < migrations.size(); ++i) {
        const auto& migration = migrations[i];
        if (is_recorded(records, migration.version)) {
            continue;
        }
        // Immediate takes the write lock at begin, so no other writer can record this migration
        // between the re-read below and this migration's own row.
        auto transaction = Transaction::begin(connection, Transaction::Mode::Immediate);
        if (!transaction) {
            return err(database_error(std::move(transaction).error(), migration.version));
        }
        // Another program may have applied it between the check and this lock.
        auto current = read_records(connection);
        if (!current) {
            return err(database_error(std::move(current).error(), migration.version));
        }
        if (is_recorded(*current, migration.version)) {
            // A migration that another program recorded is skipped, and it does not appear in
            // report.applied.
            continue;
        }
        const auto started = std::chrono::steady_clock::now();
        // Returning here skips both the record and the commit, so neither the migration's changes
        // nor its row are committed.
        if (auto ran = connection.execute_script(migration.sql); !ran) {
            return err(
                MigrateError{MigrateErrorKind::Failed, migration.version, std::move(ran).error()});
        }
        // The -1 marks the duration as unknown; it stays -1 if the program stops between the
        // commit and the update below.
        if (auto recorded = record(connection, migration, checksums[i], -1); !recorded) {
            return err(database_error(std::move(recorded).error(), migration.version));
        }
        // A failed commit is reported as the migration failing, with the commit's SQLite error as
        // the cause.
        if (auto committed = transaction->commit(); !committed) {
            return err(MigrateError{MigrateErrorKind::Failed, migration.version,
                                    std::move(committed).error()});
        }
        // The measured time covers the script, the bookkeeping row and the commit.
        const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count();
        const Value timing[] = {static_cast<std::int64_t>(elapsed), migration.version};
        // This update runs after the commit, so when it fails the result is a Database error even
        // though the migration and its row are already stored.
        if (auto timed = connection.execute(
                "UPDATE schema_migrations SET execution_time = ? WHERE version = ?", timing);
            !timed) {
            return err(database_error(std::move(timed).error(), migration.version));
        }
        report.applied.push_back(migration.version);
    }
    // adopted lists versions in ascending order, and applied lists them in the order they ran.
    return report;
}

}  // namespace platform::sql
