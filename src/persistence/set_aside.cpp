#include "persistence/set_aside.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <array>
#include <ctime>
#include <string_view>
#include <system_error>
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

platform::Result<fs::path, std::string> set_aside(const fs::path& database,
                                                  std::chrono::system_clock::time_point now) {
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

}  // namespace scalvue::persistence
