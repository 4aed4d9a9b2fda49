#pragma once

// Keeping a database that cannot be used: it is moved out of the way, never deleted.

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/core/result.hpp"

namespace scalvue::persistence {

// Moves `database` and whichever of its "-wal", "-shm" and "-journal" files exist to
// "<name>.<UTC time>.bak" with the same suffixes, so that SQLite can still open the copy whole.
// A name already in use gets a counter ("...T101500Z-2.bak"); nothing is ever overwritten. When a
// companion file cannot be moved, the database goes back to its place, so the two are never
// separated. Returns where the database went.
platform::Result<std::filesystem::path, std::string> set_aside(
    const std::filesystem::path& database, std::chrono::system_clock::time_point now);

}  // namespace scalvue::persistence
