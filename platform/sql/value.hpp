#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace platform::sql {

using Blob = std::vector<std::uint8_t>;

// A value bound to a "?" parameter: NULL, a 64-bit integer, a real, a text or a blob.
using Value = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

}  // namespace platform::sql
