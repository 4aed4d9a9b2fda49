#pragma once

// Opening app.db: find or create it, check it, and bring its schema up to date.

#include <chrono>
#include <filesystem>
#include <string>

#include "persistence/database.hpp"
#include "platform/core/result.hpp"

namespace scalvue::persistence {

struct DatabaseOptions {
    // How long a statement waits for another program's lock on the file before it fails.
    std::chrono::milliseconds busy_timeout{5000};
};

// Creates `directory` with any missing parents, then opens `directory`/app.db (creating it) and
// applies the migrations.
//
// A file that cannot be made current (a damaged or foreign file, refused migration records, a
// schema that is not ours) is moved aside under a time-stamped backup name, which is logged, and
// a fresh database takes its place, once. A file that is merely out of reach (busy, locked, full,
// unreadable, read-only) is left exactly as it is, and the error is returned: the caller's start
// fails with its text. A sound file whose rows hold values their columns' constraints forbid is
// kept as well: the loads report those rows and the other settings still load. Blocks on the file
// system; run it on the blocking pool.
platform::Result<Database, std::string> open_database(const std::filesystem::path& directory,
                                                      const DatabaseOptions& options = {});

}  // namespace scalvue::persistence
