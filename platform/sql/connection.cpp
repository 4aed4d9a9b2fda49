/*
 * Wraps one SQLite handle and owns it exclusively; the destructor or a move assignment closes it,
 * and a moved-from Connection holds null. open makes the connection read-write and serialized, and
 * it refuses a file that SQLite could only open read-only. prepare accepts exactly one statement,
 * and execute and execute_script build on Statement to run SQL to its end. Errors come from the
 * handle's last extended code and message, so last_error has to be read right after the call that
 * failed.
 */
#include "platform/sql/connection.hpp"

#include <sqlite3.h>

#include <utility>

namespace platform::sql {

Result<Connection, Error> Connection::open(const std::filesystem::path& path,
                                           const OpenOptions& options) {
    // EXRESCODE makes every code this handle reports extended, which matches Error::code;
    // FULLMUTEX makes the connection serialized.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_EXRESCODE;
    if (options.create) {
        flags |= SQLITE_OPEN_CREATE;
    }
    sqlite3* handle = nullptr;
    const int code = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (code != SQLITE_OK) {
        // SQLite usually hands back a handle that carries the message even when the open fails; it
        // still has to be closed, and close_v2 accepts null when no handle was given.
        Error error{code, handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(code)};
        sqlite3_close_v2(handle);
        return err(std::move(error));
    }
    // SQLite quietly falls back to read-only when the file is not writable.
    if (sqlite3_db_readonly(handle, "main") == 1) {
        sqlite3_close_v2(handle);
        return err(Error{SQLITE_READONLY, sqlite3_errstr(SQLITE_READONLY)});
    }
    // The timeout is in milliseconds, so the default of 5000 waits up to five seconds on a lock.
    sqlite3_busy_timeout(handle, static_cast<int>(options.busy_timeout.count()));
    return Connection(handle);
}

Connection::Connection(Connection&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    // Without this check, a self-move would close the very handle it then keeps.
    if (this != &other) {
        sqlite3_close_v2(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

Connection::~Connection() {
    sqlite3_close_v2(handle_);
}

Error Connection::last_error() const {
    return Error{sqlite3_extended_errcode(handle_), sqlite3_errmsg(handle_)};
}

Result<Statement, Error> Connection::prepare(std::string_view sql) {
    if (sql.empty()) {
        return err(Error{SQLITE_MISUSE, "no statement in the SQL text"});
    }
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &raw, &tail) !=
        SQLITE_OK) {
        return err(last_error());
    }
    // Wrapping raw before the null check makes sure it is finalized on every later return; a null
    // raw with SQLITE_OK means the text held only blanks or comments.
    Statement statement(raw);
    if (raw == nullptr) {
        return err(Error{SQLITE_MISUSE, "no statement in the SQL text"});
    }
    // rest counts the bytes after the first statement. For example, "SELECT 1; -- x" leaves " --
    // x", which prepares to null and is accepted, while "SELECT 1; SELECT 2" yields an extra
    // statement and is refused.
    const auto rest = static_cast<int>(sql.data() + sql.size() - tail);
    sqlite3_stmt* extra = nullptr;
    const int code = sqlite3_prepare_v2(handle_, tail, rest, &extra, nullptr);
    if (extra != nullptr) {
        sqlite3_finalize(extra);
        return err(Error{SQLITE_MISUSE, "more than one statement in the SQL text"});
    }
    // A syntax error in the trailing text fails the call even when it produced no second
    // statement.
    if (code != SQLITE_OK) {
        return err(last_error());
    }
    return statement;
}

// The prepared statement is finalized when `statement` goes out of scope, on success and on
// failure alike.
Result<void, Error> Connection::execute(std::string_view sql, std::span<const Value> parameters) {
    auto statement = prepare(sql);
    if (!statement) {
        return err(std::move(statement).error());
    }
    auto bound = statement->bind_all(parameters);
    if (!bound) {
        return bound;
    }
    return statement->run();
}

// Each statement is prepared only when it is reached, so later statements can use tables that
// earlier ones created. Statements that already ran stay applied when a later one fails.
Result<void, Error> Connection::execute_script(std::string_view sql) {
    const char* next = sql.data();
    const char* const end = sql.data() + sql.size();
    while (next < end) {
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(handle_, next, static_cast<int>(end - next), &raw, &tail) !=
            SQLITE_OK) {
            return err(last_error());
        }
        if (raw == nullptr) {  // only blanks or comments were left
            break;
        }
        Statement statement(raw);
        auto ran = statement.run();
        if (!ran) {
            return ran;
        }
        // tail points just past the statement that was prepared, so each pass moves forward
        // through the text.
        next = tail;
    }
    return {};
}

std::int64_t Connection::changes() const {
    return sqlite3_changes64(handle_);
}

bool Connection::in_autocommit() const {
    return sqlite3_get_autocommit(handle_) != 0;
}

}  // namespace platform::sql
