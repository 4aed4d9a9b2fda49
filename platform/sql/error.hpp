#pragma once

#include <string>

namespace platform::sql {

// A failure reported by SQLite, or by this layer while decoding a value.
struct Error {
    int code = 0;  // SQLite extended result code
    std::string message;

    // True when the file's content is at fault: SQL that does not fit the schema, a constraint,
    // a value of the wrong type, a corrupt or foreign file. False when its surroundings are at
    // fault (busy, locked, full, I/O, permissions, memory): those may pass, and the file itself
    // may be perfectly sound.
    bool is_content_error() const;

    friend bool operator==(const Error&, const Error&) = default;
};

}  // namespace platform::sql
