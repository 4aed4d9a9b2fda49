/*
 * Sorts SQLite failures into those caused by the file's content and those caused by its
 * surroundings.
 */
#include "platform/sql/error.hpp"

#include <sqlite3.h>

namespace platform::sql {

bool Error::is_content_error() const {
    // Masks the extended code down to its primary code: for example 2067
    // (SQLITE_CONSTRAINT_UNIQUE) & 0xff gives 19, SQLITE_CONSTRAINT, which is a content error.
    switch (code & 0xff) {
        case SQLITE_ERROR:
        case SQLITE_CONSTRAINT:
        case SQLITE_MISMATCH:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_RANGE:
        case SQLITE_SCHEMA:
        case SQLITE_TOOBIG:
            return true;
        default:
            return false;
    }
}

}  // namespace platform::sql
