#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/result.hpp"
#include "platform/sql/error.hpp"
#include "platform/sql/value.hpp"

struct sqlite3_stmt;

namespace platform::sql {

// The current row of a statement, valid until the statement steps again. Columns are numbered
// from 0. Every reader checks the stored type strictly: a value of another type is an error that
// names the column, never a silent conversion.
class Row {
  public:
    explicit Row(sqlite3_stmt* statement) : statement_(statement) {}

    int column_count() const;

    Result<std::int64_t, Error> integer(int column) const;
    // An INTEGER is also accepted where a real is expected, as SQLite itself converts them.
    Result<double, Error> real(int column) const;
    // The text must be valid UTF-8.
    Result<std::string, Error> text(int column) const;
    Result<Blob, Error> blob(int column) const;

    // As above; NULL gives none.
    Result<std::optional<double>, Error> optional_real(int column) const;
    Result<std::optional<std::string>, Error> optional_text(int column) const;

  private:
    Result<int, Error> stored_type(int column) const;
    Error mismatch(int column, const char* expected, int found) const;

    sqlite3_stmt* statement_;
};

// One prepared statement. Values reach SQL only through its "?" parameters.
class Statement {
  public:
    explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Binds parameter `index`, counted from 1.
    Result<void, Error> bind(int index, const Value& value);
    // Binds every parameter in order; the count must match the statement's.
    Result<void, Error> bind_all(std::span<const Value> values);

    // Advances to the next row: true when a row is ready (see row()), false when done.
    Result<bool, Error> step();
    Row row() const { return Row(statement_); }

    // Steps until done, ignoring any rows.
    Result<void, Error> run();

    // Makes the statement ready to run again; bindings stay.
    void reset();

  private:
    Error last_error() const;

    sqlite3_stmt* statement_;
};

}  // namespace platform::sql
