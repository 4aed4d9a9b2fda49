#pragma once

// Errors of the serial-port layer: the I/O error of one read, write or drain, and the error of
// opening or enumerating ports.

#include <cstdint>
#include <string>

namespace platform::serial {

// The kinds of I/O failure callers tell apart; TimedOut is the normal end of a read.
enum class IoErrorKind : std::uint8_t {
    NotFound,
    PermissionDenied,
    ResourceBusy,
    WouldBlock,
    InvalidInput,
    InvalidData,
    TimedOut,
    WriteZero,
    Interrupted,
    Unsupported,
    UnexpectedEof,
    BrokenPipe,
    Other,
};

struct IoError {
    IoErrorKind kind;
    // The text of an error made by us; the system's text for an OS error.
    std::string message;
    // errno of an OS error, 0 for errors made by us.
    int os_code = 0;

    friend bool operator==(const IoError&, const IoError&) = default;
};

// An I/O error built from errno, with the system's text.
IoError io_error_from_errno(int code);

const char* kind_name(IoErrorKind kind);
// "TimedOut" style name for logs; the lower-case description for texts.
const char* kind_description(IoErrorKind kind);

// Custom { kind: TimedOut, error: "..." }, Os { code: 2, kind: NotFound, message: "..." } or
// Kind(TimedOut) when there is no message.
std::string debug_form(const IoError& error);
// The message, "<text> (os error N)" for an OS error, or the kind's description.
std::string display_text(const IoError& error);

enum class SerialPortErrorKind : std::uint8_t {
    // The port does not exist or vanished.
    NoDevice,
    // A setting the port cannot take (an unsupported baud rate, a bad name).
    InvalidInput,
    Unknown,
    // An I/O failure; io_kind tells which.
    Io,
};

// The error of opening a port or of listing the ports.
struct SerialPortError {
    SerialPortErrorKind kind;
    std::string description;
    IoErrorKind io_kind = IoErrorKind::Other;

    friend bool operator==(const SerialPortError&, const SerialPortError&) = default;
};

using OpenError = SerialPortError;
using EnumerationError = SerialPortError;

// SerialPortError { kind: Io(ResourceBusy), description: "..." }
std::string debug_form(const SerialPortError& error);
// The description.
std::string display_text(const SerialPortError& error);

}  // namespace platform::serial
