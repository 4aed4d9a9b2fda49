/*
 * Chooses the data directory from XDG_DATA_HOME, then from HOME, taking only absolute paths.
 * Anything else gives the fixed error text. data_directory_from takes the raw values as arguments;
 * app_data_directory only reads the environment.
 */
#include "startup/data_directory.hpp"

#include <cstdlib>

namespace scalvue::startup {

namespace {

// An absolute path, or an empty one when `value` does not name one.
std::filesystem::path absolute_or_empty(const char* value) {
    if (value == nullptr) {
        return {};
    }
    std::filesystem::path path(value);
    // An empty string is not absolute, so unset, empty and relative values all return the empty
    // path that the callers test for.
    return path.is_absolute() ? path : std::filesystem::path();
}

}  // namespace

platform::Result<std::filesystem::path, std::string> data_directory_from(const char* xdg_data_home,
                                                                         const char* home) {
    if (auto data_home = absolute_or_empty(xdg_data_home); !data_home.empty()) {
        return data_home / kAppIdentifier;
    }
    if (auto home_directory = absolute_or_empty(home); !home_directory.empty()) {
        return home_directory / ".local" / "share" / kAppIdentifier;
    }
    return platform::err(std::string(kUnknownPathText));
}

platform::Result<std::filesystem::path, std::string> app_data_directory() {
    return data_directory_from(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace scalvue::startup
