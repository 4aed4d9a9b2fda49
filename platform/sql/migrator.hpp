#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/result.hpp"
#include "platform/sql/connection.hpp"
#include "platform/sql/error.hpp"

namespace platform::sql {

// One forward migration. Its SQL may hold several statements and must not manage transactions
// itself: the migrator runs it inside one.
struct Migration {
    std::int64_t version = 0;
    std::string description;
    std::string sql;
};

// The bookkeeping table the migrator keeps in the migrated database.
inline constexpr std::string_view kBookkeepingTable = "schema_migrations";

enum class MigrateErrorKind {
    PartlyApplied,       // refused: a recorded migration did not finish
    UnknownVersion,      // refused: a recorded migration this program does not carry
    ChecksumMismatch,    // refused: a migration's text changed after it was applied
    UnrecognisedSchema,  // refused: no bookkeeping, and the schema is not one the set makes
    Failed,              // the SQL of a migration failed
    Database,            // the bookkeeping could not be read or written
};

struct MigrateError {
    MigrateErrorKind kind = MigrateErrorKind::Database;
    std::int64_t version = 0;    // the migration concerned, where there is one
    std::optional<Error> cause;  // SQLite's error for Failed and Database

    // A refusal means the database is not one this program can safely migrate; the other kinds
    // carry SQLite's error, whose `is_content_error` tells a bad file from bad surroundings.
    bool is_refusal() const;
    std::string text() const;
};

// Reads the level of a database that predates its bookkeeping: 0 when it holds none of the
// set's tables, the version whose schema it holds, or none when its schema is not one the set
// makes.
using LevelReader = std::function<Result<std::optional<std::int64_t>, Error>(Connection&)>;

struct MigrateOptions {
    // When set, a database without bookkeeping rows is adopted at the level this reads: the
    // migrations up to it are recorded as applied, and only the later ones run.
    LevelReader adopt_level;
};

struct MigrationReport {
    std::vector<std::int64_t> adopted;  // recorded from the schema, not run
    std::vector<std::int64_t> applied;  // run now
};

// Brings the database up to the last of `migrations` (ascending versions). Before anything runs,
// every recorded migration must have succeeded, be one of `migrations` and carry the SHA-384 of
// its text. Each missing migration then runs in its own transaction together with its
// bookkeeping row, so a cut-off run leaves neither behind.
Result<MigrationReport, MigrateError> migrate(Connection& connection,
                                              std::span<const Migration> migrations,
                                              const MigrateOptions& options = {});

}  // namespace platform::sql
