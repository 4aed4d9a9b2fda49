#pragma once

// What the migrations make of app.db, read back from a database: to adopt a file written before
// the migrations were recorded, and to make sure the tables are ours before anything uses them.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/result.hpp"
#include "platform/sql/connection.hpp"
#include "platform/sql/error.hpp"

namespace scalvue::persistence {

// None when `app_config` and `axes` both exist with exactly the columns the migrations give them,
// in order; otherwise what is wrong.
platform::Result<std::optional<std::string>, platform::sql::Error> find_schema_fault(
    platform::sql::Connection& connection);

// The migration level of a database without migration records: 0 when it has neither table, the
// version whose schema it holds, or none when its tables are not the ones the migrations make.
platform::Result<std::optional<std::int64_t>, platform::sql::Error> read_schema_level(
    platform::sql::Connection& connection);

}  // namespace scalvue::persistence
