#pragma once

// Keeping a database that is not used as it stands: it is copied or moved out of the way, never
// deleted or overwritten.

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/core/result.hpp"
#include "platform/sql/connection.hpp"

namespace scalvue::persistence {

// "<name>.<UTC time>.bak" next to `database`, with a counter when that name or one of its
// "-wal", "-shm" and "-journal" companions is already in use ("...T101500Z-2.bak").
platform::Result<std::filesystem::path, std::string> free_backup_name(
    const std::filesystem::path& database, std::chrono::system_clock::time_point now);

// Moves `database` and whichever of its "-wal", "-shm" and "-journal" files exist to the free
// backup name with the same suffixes, so that SQLite can still open the copy whole. When a
// companion file cannot be moved, the database goes back to its place, so the two are never
// separated. Returns where the database went.
platform::Result<std::filesystem::path, std::string> set_aside(
    const std::filesystem::path& database, std::chrono::system_clock::time_point now);

// Copies the database open on `connection` to the free backup name beside its file, as one
// consistent file that also holds what its journal or write-ahead log still holds. The database
// is not changed. Returns where the copy went.
platform::Result<std::filesystem::path, std::string> copy_aside(
    platform::sql::Connection& connection, std::chrono::system_clock::time_point now);

}  // namespace scalvue::persistence
