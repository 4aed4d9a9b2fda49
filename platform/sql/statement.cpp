/*
 * Reads typed columns from the current row of a prepared statement, and binds, steps and runs
 * statements. Row's getters check the column index and SQLite's stored type before reading, so the
 * only implicit conversion is an integer read as a real. A wrong type becomes a SQLITE_MISMATCH
 * error that names the column. Statement owns its sqlite3_stmt and finalizes it on destruction or
 * move assignment, and it reads errors from the connection the statement belongs to.
 */
#include "platform/sql/statement.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <utility>

#include "platform/core/utf8.hpp"

namespace platform::sql {

namespace {

// Supplies the "found" part of mismatch messages; any code other than the four listed is described
// as NULL.
const char* type_name(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "an integer";
        case SQLITE_FLOAT:
            return "a real";
        case SQLITE_TEXT:
            return "a text";
        case SQLITE_BLOB:
            return "a blob";
        default:
            return "NULL";
    }
}

}  // namespace

int Row::column_count() const {
    return sqlite3_column_count(statement_);
}

Result<int, Error> Row::stored_type(int column) const {
    // Checking the range first means SQLite is never asked about a column that does not exist. For
    // example, column 3 of a two-column row gives "column 3 out of range: the row has 2".
    if (column < 0 || column >= column_count()) {
        return err(Error{SQLITE_RANGE, fmt::format("column {} out of range: the row has {}", column,
                                                   column_count())});
    }
    return sqlite3_column_type(statement_, column);
}

Error Row::mismatch(int column, const char* expected, int found) const {
    // sqlite3_column_name can return null, so "?" is used in its place.
    const char* name = sqlite3_column_name(statement_, column);
    return Error{SQLITE_MISMATCH,
                 fmt::format("column {} ({}): expected {}, found {}", column,
                             name != nullptr ? name : "?", expected, type_name(found))};
}

Result<std::int64_t, Error> Row::integer(int column) const {
    auto type = stored_type(column);
    if (!type) {
        return err(std::move(type).error());
    }
    // The check is strict: a REAL 1.0 or a TEXT "1" is refused, not converted.
    if (*type != SQLITE_INTEGER) {
        return err(mismatch(column, "an integer", *type));
    }
    return static_cast<std::int64_t>(sqlite3_column_int64(statement_, column));
}

Result<double, Error> Row::real(int column) const {
    auto type = stored_type(column);
    if (!type) {
        return err(std::move(type).error());
    }
    // An INTEGER is accepted and widened, so 3 reads as 3.0; TEXT and BLOB are refused.
    if (*type != SQLITE_FLOAT && *type != SQLITE_INTEGER) {
        return err(mismatch(column, "a real", *type));
    }
    return sqlite3_column_double(statement_, column);
}

Result<std::string, Error> Row::text(int column) const {
    auto type = stored_type(column);
    if (!type) {
        return err(std::move(type).error());
    }
    if (*type != SQLITE_TEXT) {
        return err(mismatch(column, "a text", *type));
    }
    // The text is fetched before its byte count, so the count matches the UTF-8 form that was just
    // produced. Embedded NUL bytes are kept because the length is passed explicitly.
    const auto* bytes = sqlite3_column_text(statement_, column);
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
    std::string value(reinterpret_cast<const char*>(bytes), size);
    // SQLite does not check that stored text is valid UTF-8, so invalid bytes are refused here
    // instead of being passed on.
    if (!platform::is_valid_utf8(value)) {
        const char* name = sqlite3_column_name(statement_, column);
        return err(Error{SQLITE_MISMATCH, fmt::format("column {} ({}): text is not valid UTF-8",
                                                      column, name != nullptr ? name : "?")});
    }
    return value;
}

Result<Blob, Error> Row::blob(int column) const {
    auto type = stored_type(column);
    if (!type) {
        return err(std::move(type).error());
    }
    if (*type != SQLITE_BLOB) {
        return err(mismatch(column, "a blob", *type));
    }
    // For a zero-length blob sqlite3_column_blob returns null; with a size of 0 the range is empty
    // and an empty Blob results.
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
    return Blob(bytes, bytes + size);
}

Result<std::optional<double>, Error> Row::optional_real(int column) const {
    auto type = stored_type(column);
    if (!type) {
        return err(std::move(type).error());
    }
    // NULL gives an empty optional. Any other type goes through real and follows its rules, so a
    // TEXT value still fails.
    if (*type == SQLITE_NULL) {
        return std::optional<double>{};
    }
    auto value = real(column);
    if (!value) {
        return err(std::move(value).error());
    }
    return std::optional<double>{*value};
}

Result<std::optional<std::string>, Error> Row::optional_text(int column) const {
    auto type = stored_type(column);
    if (!type) {
        return err(std::move(type).error());
    }
    if (*type == SQLITE_NULL) {
        return std::optional<std::string>{};
    }
    // A non-NULL value goes through text, so the type check and the UTF-8 check still apply.
    auto value = text(column);
    if (!value) {
        return err(std::move(value).error());
    }
    return std::optional<std::string>{std::move(value).value()};
}

Statement::Statement(Statement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // sqlite3_finalize accepts null, so assigning into a moved-from statement works.
        sqlite3_finalize(statement_);
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Error Statement::last_error() const {
    // SQLite keeps the last error per connection, not per statement, so it is read through the
    // owning handle.
    sqlite3* connection = sqlite3_db_handle(statement_);
    return Error{sqlite3_extended_errcode(connection), sqlite3_errmsg(connection)};
}

Result<void, Error> Statement::bind(int index, const Value& value) {
    const int code = std::visit(
        [&](const auto& v) -> int {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return sqlite3_bind_null(statement_, index);
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                return sqlite3_bind_int64(statement_, index, v);
            } else if constexpr (std::is_same_v<V, double>) {
                return sqlite3_bind_double(statement_, index, v);
            } else if constexpr (std::is_same_v<V, std::string>) {
                // SQLITE_TRANSIENT makes SQLite copy the bytes, so the Value may be destroyed
                // before the statement steps.
                return sqlite3_bind_text64(statement_, index, v.data(), v.size(), SQLITE_TRANSIENT,
                                           SQLITE_UTF8);
            } else if (v.empty()) {  // a null pointer would bind NULL, not an empty blob
                return sqlite3_bind_zeroblob(statement_, index, 0);
            } else {
                return sqlite3_bind_blob64(statement_, index, v.data(), v.size(), SQLITE_TRANSIENT);
            }
        },
        value);
    if (code != SQLITE_OK) {
        return err(last_error());
    }
    return {};
}

Result<void, Error> Statement::bind_all(std::span<const Value> values) {
    // The parameter count must match exactly. For example, "WHERE a = ? AND b = ?" with one value
    // fails with "statement takes 2 parameters, 1 given".
    const int expected = sqlite3_bind_parameter_count(statement_);
    if (static_cast<std::size_t>(expected) != values.size()) {
        return err(Error{SQLITE_RANGE, fmt::format("statement takes {} parameters, {} given",
                                                   expected, values.size())});
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        // SQLite numbers parameters from 1, so values[0] binds to index 1.
        auto bound = bind(static_cast<int>(i + 1), values[i]);
        if (!bound) {
            return bound;
        }
    }
    return {};
}

// true means a row is ready to be read through row(); false means the statement has finished.
Result<bool, Error> Statement::step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    // Every other code, including busy and constraint failures, becomes the connection's extended
    // error.
    return err(last_error());
}

// Steps until the statement is done, discarding any rows, and stops at the first error.
Result<void, Error> Statement::run() {
    while (true) {
        auto more = step();
        if (!more) {
            return err(std::move(more).error());
        }
        if (!*more) {
            return {};
        }
    }
}

void Statement::reset() {
    // Rewinds the statement so it can step again from the start; its bindings keep their values.
    sqlite3_reset(statement_);
}

}  // namespace platform::sql
