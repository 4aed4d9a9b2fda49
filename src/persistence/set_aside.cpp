#include "persistence/set_aside.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <array>
#include <ctime>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace scalvue::persistence {

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 4> kSuffixes = {"", "-wal", "-shm", "-journal"};

fs::path with_suffix(const fs::path& path, std::string_view suffix) {
    return fs::path(path.native() + std::string(suffix));
}

bool occupied(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

bool any_taken(const fs::path& base) {
    for (auto suffix : kSuffixes) {
        if (occupied(with_suffix(base, suffix))) {
            return true;
        }
    }
    return false;
}

}  // namespace

platform::Result<fs::path, std::string> free_backup_name(
    const fs::path& database, std::chrono::system_clock::time_point now) {
    const std::string stamp =
        fmt::format("{:%Y%m%dT%H%M%SZ}", fmt::gmtime(std::chrono::system_clock::to_time_t(now)));
    fs::path target;
    for (int attempt = 1; target.empty() || any_taken(target); ++attempt) {
        if (attempt > 1000) {
            return platform::err(
                fmt::format("cannot find a free backup name for {}", database.string()));
        }
        const std::string counter = attempt == 1 ? "" : fmt::format("-{}", attempt);
        target = with_suffix(database, fmt::format(".{}{}.bak", stamp, counter));
    }
    return target;
}

platform::Result<fs::path, std::string> set_aside(const fs::path& database,
                                                  std::chrono::system_clock::time_point now) {
    auto name = free_backup_name(database, now);
    if (!name) {
        return name;
    }
    const fs::path target = std::move(name).value();

    std::vector<std::string_view> moved;
    for (auto suffix : kSuffixes) {
        const fs::path from = with_suffix(database, suffix);
        if (!occupied(from)) {
            continue;
        }
        std::error_code error;
        fs::rename(from, with_suffix(target, suffix), error);
        if (error) {
            // Put back what already moved: a database parted from its journal or log is damaged.
            for (auto done : moved) {
                std::error_code ignored;
                fs::rename(with_suffix(target, done), with_suffix(database, done), ignored);
            }
            return platform::err(fmt::format("cannot move {} to {}: {}", from.string(),
                                             with_suffix(target, suffix).string(),
                                             error.message()));
        }
        moved.push_back(suffix);
    }
    return target;
}

namespace {

// The path of the file of the connection's main database; empty for one in memory. Read as bytes,
// so that a name that is not UTF-8 comes back unchanged.
platform::Result<fs::path, std::string> main_file(platform::sql::Connection& connection) {
    auto statement = connection.prepare(
        "SELECT CAST(file AS BLOB) FROM pragma_database_list WHERE name = 'main'");
    if (!statement) {
        return platform::err(std::move(statement).error().message);
    }
    auto found = statement->step();
    if (!found) {
        return platform::err(std::move(found).error().message);
    }
    if (!*found) {
        return fs::path();
    }
    auto bytes = statement->row().blob(0);
    if (!bytes) {
        return platform::err(std::move(bytes).error().message);
    }
    return fs::path(std::string(bytes->begin(), bytes->end()));
}

}  // namespace

platform::Result<fs::path, std::string> copy_aside(platform::sql::Connection& connection,
                                                   std::chrono::system_clock::time_point now) {
    auto file = main_file(connection);
    if (!file) {
        return file;
    }
    if (file->empty()) {
        return platform::err(std::string("the database has no file to copy"));
    }
    auto target = free_backup_name(*file, now);
    if (!target) {
        return target;
    }
    // A snapshot taken inside SQLite, not a copy of the file's bytes: it is whole even when the
    // write-ahead log holds changes the main file does not yet have. VACUUM INTO also refuses a
    // target that exists, so a name taken meanwhile is never overwritten.
    const platform::sql::Value parameters[] = {target->string()};
    if (auto copied = connection.execute("VACUUM INTO ?", parameters); !copied) {
        return platform::err(fmt::format("cannot copy {} to {}: {}", file->string(),
                                         target->string(), copied.error().message));
    }
    return target;
}

}  // namespace scalvue::persistence
