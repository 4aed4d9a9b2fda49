/*
 * Reports a failed emit on standard error as one line, formatted first so it goes out in a single
 * write.
 */
#include "events/emit.hpp"

#include <fmt/format.h>

#include <cstdio>

namespace scalvue::events {

void report_emit_failure(std::string_view type_name, std::string_view error) {
    const std::string line = fmt::format("Failed to emit {} event: {}\n", type_name, error);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace scalvue::events
