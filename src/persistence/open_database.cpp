#include "persistence/open_database.hpp"

#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "migrations/migrations.hpp"
#include "persistence/schema.hpp"
#include "persistence/set_aside.hpp"
#include "platform/log/log.hpp"
#include "platform/sql/migrator.hpp"

namespace scalvue::persistence {

namespace {

namespace fs = std::filesystem;
using platform::err;
using platform::sql::Connection;

constexpr std::string_view kDatabaseFile = "app.db";

struct Failure {
    std::string text;
    // The file itself is unusable: it goes aside. Otherwise it is left alone.
    bool set_aside = false;
};

Failure from_sql(const platform::sql::Error& error) {
    return Failure{error.message, error.is_content_error()};
}

// Whether a verdict of `PRAGMA quick_check` is about a stored value that breaks its column's CHECK,
// NOT NULL or STRICT type rather than about the file's structure. Such a file is sound: another
// program or a hand edit wrote the value, and the loads judge it, so the good settings around it
// are kept.
bool is_value_verdict(std::string_view verdict) {
    if (verdict.starts_with("CHECK constraint failed in ") ||
        verdict.starts_with("NULL value in ")) {
        return true;
    }
    // "non-INTEGER value in axes.axis_index" and the like
    return verdict.starts_with("non-") && verdict.find(" value in ") != std::string_view::npos;
}

// The first structural problem `PRAGMA quick_check` finds, or none for a sound file.
platform::Result<std::optional<std::string>, platform::sql::Error> find_damage(
    Connection& connection) {
    auto statement = connection.prepare("PRAGMA quick_check");
    if (!statement) {
        return err(std::move(statement).error());
    }
    bool any_verdict = false;
    while (true) {
        auto row = statement->step();
        if (!row) {
            return err(std::move(row).error());
        }
        if (!*row) {
            break;
        }
        any_verdict = true;
        auto verdict = statement->row().text(0);
        if (!verdict) {
            return err(std::move(verdict).error());
        }
        if (*verdict != "ok" && !is_value_verdict(*verdict)) {
            return std::optional<std::string>(std::move(verdict).value());
        }
    }
    if (!any_verdict) {
        return std::optional<std::string>("the integrity check gave no result");
    }
    return std::optional<std::string>{};
}

platform::Result<Connection, Failure> open_current(const fs::path& path,
                                                   const DatabaseOptions& options) {
    auto connection =
        Connection::open(path, platform::sql::OpenOptions{.busy_timeout = options.busy_timeout});
    if (!connection) {
        return err(from_sql(connection.error()));
    }
    auto damage = find_damage(*connection);
    if (!damage) {
        return err(from_sql(damage.error()));
    }
    if (*damage) {
        return err(Failure{"the database file is damaged: " + **damage, true});
    }
    auto migrated = platform::sql::migrate(*connection, migrations::all(),
                                           platform::sql::MigrateOptions{read_schema_level});
    if (!migrated) {
        const auto& error = migrated.error();
        return err(Failure{error.text(),
                           error.is_refusal() || (error.cause && error.cause->is_content_error())});
    }
    auto fault = find_schema_fault(*connection);
    if (!fault) {
        return err(from_sql(fault.error()));
    }
    if (*fault) {
        return err(Failure{**fault, true});
    }
    return std::move(connection).value();
}

}  // namespace

platform::Result<Database, std::string> open_database(const fs::path& directory,
                                                      const DatabaseOptions& options) {
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) {
        return err(error.message());
    }
    const fs::path path = directory / kDatabaseFile;

    auto first = open_current(path, options);
    if (first) {
        return Database(std::move(first).value());
    }
    if (!first.error().set_aside) {
        return err(std::move(first).error().text);
    }
    auto backup = set_aside(path, std::chrono::system_clock::now());
    if (!backup) {
        return err(std::move(backup).error());
    }
    platform::log::warn("Moved an unusable database aside and started a fresh one",
                        {platform::log::text("reason", first.error().text),
                         platform::log::text("backup", backup->string())});

    auto fresh = open_current(path, options);
    if (!fresh) {
        return err(std::move(fresh).error().text);
    }
    return Database(std::move(fresh).value());
}

}  // namespace scalvue::persistence
