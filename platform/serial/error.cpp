/*
 * Maps errno values to IoErrorKind and renders IoError and SerialPortError as text: a debug form
 * for logs and a display text for people. Both kind texts come from one table indexed by the
 * enum's underlying value. debug_form and display_text choose their shape from whether the error
 * has an OS code and whether its message is empty.
 */
#include "platform/serial/error.hpp"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "platform/core/quote.hpp"

namespace platform::serial {

namespace {

struct KindText {
    const char* name;
    const char* description;
};

// Row i belongs to the IoErrorKind whose value is i, so the 13 rows must stay in the enumerators'
// order, NotFound through Other.
constexpr std::array<KindText, 13> kKinds{{
    {"NotFound", "entity not found"},
    {"PermissionDenied", "permission denied"},
    {"ResourceBusy", "resource busy"},
    {"WouldBlock", "operation would block"},
    {"InvalidInput", "invalid input parameter"},
    {"InvalidData", "invalid data"},
    {"TimedOut", "timed out"},
    {"WriteZero", "write zero"},
    {"Interrupted", "operation interrupted"},
    {"Unsupported", "unsupported"},
    {"UnexpectedEof", "unexpected end of file"},
    {"BrokenPipe", "broken pipe"},
    {"Other", "other error"},
}};

// No errno maps to InvalidData, WriteZero or UnexpectedEof. Codes not listed, EIO among them, fall
// to Other.
IoErrorKind kind_of_errno(int code) {
    switch (code) {
        case ENOENT:
            return IoErrorKind::NotFound;
        case EACCES:
        case EPERM:
            return IoErrorKind::PermissionDenied;
        case EBUSY:
            return IoErrorKind::ResourceBusy;
        case EAGAIN:
            return IoErrorKind::WouldBlock;
        case EINVAL:
            return IoErrorKind::InvalidInput;
        case ETIMEDOUT:
            return IoErrorKind::TimedOut;
        case EINTR:
            return IoErrorKind::Interrupted;
        case ENOTTY:
        case ENOTSUP:
            return IoErrorKind::Unsupported;
        case EPIPE:
            return IoErrorKind::BrokenPipe;
        default:
            return IoErrorKind::Other;
    }
}

}  // namespace

IoError io_error_from_errno(int code) {
    // Keeps the raw code, which makes debug_form and display_text use their OS-error shapes.
    return IoError{kind_of_errno(code), std::generic_category().message(code), code};
}

const char* kind_name(IoErrorKind kind) {
    // at() throws std::out_of_range for a value past the table instead of reading beyond it.
    return kKinds.at(static_cast<std::size_t>(kind)).name;
}

const char* kind_description(IoErrorKind kind) {
    return kKinds.at(static_cast<std::size_t>(kind)).description;
}

std::string debug_form(const IoError& error) {
    // A non-zero os_code takes precedence over the message's contents. For example, errno 5 gives
    // Os { code: 5, kind: Other, message: "..." }.
    if (error.os_code != 0) {
        // The doubled braces are fmt's escapes for literal { and }.
        return fmt::format("Os {{ code: {}, kind: {}, message: {} }}", error.os_code,
                           kind_name(error.kind), quote(error.message));
    }
    if (error.message.empty()) {
        return fmt::format("Kind({})", kind_name(error.kind));
    }
    return fmt::format("Custom {{ kind: {}, error: {} }}", kind_name(error.kind),
                       quote(error.message));
}

std::string display_text(const IoError& error) {
    if (error.os_code != 0) {
        return fmt::format("{} (os error {})", error.message, error.os_code);
    }
    // With no OS code and no message, the kind's description is used. For example, UnexpectedEof
    // reads "unexpected end of file".
    return error.message.empty() ? kind_description(error.kind) : error.message;
}

std::string debug_form(const SerialPortError& error) {
    std::string kind;
    switch (error.kind) {
        case SerialPortErrorKind::NoDevice:
            kind = "NoDevice";
            break;
        case SerialPortErrorKind::InvalidInput:
            kind = "InvalidInput";
            break;
        case SerialPortErrorKind::Unknown:
            kind = "Unknown";
            break;
        case SerialPortErrorKind::Io:
            // Only the Io kind shows io_kind; for the other kinds it stays out of the text.
            kind = fmt::format("Io({})", kind_name(error.io_kind));
            break;
    }
    return fmt::format("SerialPortError {{ kind: {}, description: {} }}", kind,
                       quote(error.description));
}

std::string display_text(const SerialPortError& error) {
    return error.description;
}

}  // namespace platform::serial
