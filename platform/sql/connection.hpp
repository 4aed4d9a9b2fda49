#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "platform/core/result.hpp"
#include "platform/sql/error.hpp"
#include "platform/sql/statement.hpp"
#include "platform/sql/value.hpp"

struct sqlite3;

namespace platform::sql {

struct OpenOptions {
    // Create the file when it is missing.
    bool create = true;
    // How long a statement waits for another connection's lock before it fails as busy.
    std::chrono::milliseconds busy_timeout{5000};
};

// One SQLite connection, opened read-write. It is serialized (SQLite's own mutex), so it may move
// between threads, but a sequence of calls that belongs together needs the caller's own exclusion.
class Connection {
  public:
    // Opens the file at `path` as a plain file name: no URI is ever parsed, so '?', '#' or '%' in
    // the path are just characters of the name. A file that can only be opened read-only is
    // refused, because a read-only store would lose every later write.
    static Result<Connection, Error> open(const std::filesystem::path& path,
                                          const OpenOptions& options = {});

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Prepares exactly one statement; trailing text other than blanks and comments is refused.
    Result<Statement, Error> prepare(std::string_view sql);

    // Prepares one statement, binds `parameters` in order and runs it to the end.
    Result<void, Error> execute(std::string_view sql, std::span<const Value> parameters = {});

    // Runs every statement of `sql` in order, without parameters; stops at the first failure.
    Result<void, Error> execute_script(std::string_view sql);

    // Rows changed by the last INSERT, UPDATE or DELETE.
    std::int64_t changes() const;

    // True outside any explicit transaction.
    bool in_autocommit() const;

  private:
    explicit Connection(sqlite3* handle) : handle_(handle) {}
    Error last_error() const;

    sqlite3* handle_;
};

}  // namespace platform::sql
