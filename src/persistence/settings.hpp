#pragma once

// The stored settings the application starts from, each with its own fallback.

#include <cstdint>
#include <optional>
#include <string>

#include "persistence/database.hpp"
#include "state/real_axis.hpp"

namespace scalvue::persistence {

struct StoredSettings {
    std::optional<std::string> default_port;
    state::Axes axes;
    // The stored axes could not be used and `axes` are the defaults; the rows on file stay as
    // they were and may still be wanted.
    bool default_axes_used = false;
    std::uint8_t number_axes_shown = 8;
};

// Loads the default port (none on any error, silently), the axes (default_axes on any error,
// logged at ERROR as "WARNING: Failed to load axes, using defaults: <error>") and the number of
// axes shown (8 without a value, silently; 8 on an error, logged as
// "WARNING: Failed to load number_axes_shown, using default: <error>"). No fallback is written
// back. Blocks on SQLite: run it on the blocking pool.
StoredSettings load_settings(const Database& database);

}  // namespace scalvue::persistence
