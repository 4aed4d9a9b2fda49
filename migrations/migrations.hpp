#pragma once

// The schema migrations of app.db, embedded byte for byte from the .sql files in this folder.

#include <span>

#include "platform/sql/migrator.hpp"

namespace scalvue::migrations {

// The migrations in ascending version order.
std::span<const platform::sql::Migration> all();

}  // namespace scalvue::migrations
