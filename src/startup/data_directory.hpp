#pragma once

// Where the application keeps its files: the XDG data directory of the application identifier.

#include "platform/core/result.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace scalvue::startup {

inline constexpr std::string_view kAppIdentifier = "com.tarvimox.Scalvue";

// The error when no data directory can be named.
inline constexpr std::string_view kUnknownPathText = "unknown path";

// `xdg_data_home`/com.tarvimox.Scalvue, else `home`/.local/share/com.tarvimox.Scalvue. A value
// that is unset (null), empty or relative does not count, as the XDG rules say; when neither
// counts, the error is "unknown path".
platform::Result<std::filesystem::path, std::string> data_directory_from(const char* xdg_data_home,
                                                                         const char* home);

// The same from this process's XDG_DATA_HOME and HOME.
platform::Result<std::filesystem::path, std::string> app_data_directory();

}  // namespace scalvue::startup
