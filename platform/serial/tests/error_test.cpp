/*
 * Checks the errno mapping and pins the exact debug and display strings of IoError and
 * SerialPortError.
 */
#include "platform/serial/error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using namespace platform::serial;

TEST(SerialErrors, FromErrno) {
    struct Case {
        int code;
        IoErrorKind kind;
    };
    const Case cases[] = {
        {ENOENT, IoErrorKind::NotFound},     {EACCES, IoErrorKind::PermissionDenied},
        {EBUSY, IoErrorKind::ResourceBusy},  {ENOTTY, IoErrorKind::Unsupported},
        {EINVAL, IoErrorKind::InvalidInput}, {EIO, IoErrorKind::Other}};
    for (const Case& c : cases) {
        const IoError error = io_error_from_errno(c.code);
        EXPECT_EQ(error.kind, c.kind) << c.code;
        EXPECT_EQ(error.os_code, c.code);
        EXPECT_FALSE(error.message.empty());
    }
}

TEST(SerialErrors, DebugAndDisplayForms) {
    const IoError os = io_error_from_errno(EIO);
    // The expected text is the system's wording for EIO, which is errno 5 here.
    EXPECT_EQ(debug_form(os), R"(Os { code: 5, kind: Other, message: "Input/output error" })");
    EXPECT_EQ(display_text(os), "Input/output error (os error 5)");
    const IoError custom{IoErrorKind::TimedOut, "Operation \"timed\" out"};
    // The expected form shows the message's inner quotes escaped by quote().
    EXPECT_EQ(debug_form(custom), R"(Custom { kind: TimedOut, error: "Operation \"timed\" out" })");
    EXPECT_EQ(display_text(custom), "Operation \"timed\" out");
    // An empty message with os_code 0 selects the Kind(...) form and the kind's lower-case
    // description.
    const IoError bare{IoErrorKind::UnexpectedEof, ""};
    EXPECT_EQ(debug_form(bare), "Kind(UnexpectedEof)");
    EXPECT_EQ(display_text(bare), "unexpected end of file");

    const SerialPortError busy{SerialPortErrorKind::Io, "Serial port is already in use",
                               IoErrorKind::ResourceBusy};
    EXPECT_EQ(
        debug_form(busy),
        R"(SerialPortError { kind: Io(ResourceBusy), description: "Serial port is already in use" })");
    EXPECT_EQ(display_text(busy), "Serial port is already in use");
    // io_kind defaults to Other here, yet for a kind other than Io it does not appear in the text.
    EXPECT_EQ(debug_form(SerialPortError{SerialPortErrorKind::InvalidInput, "bad"}),
              R"(SerialPortError { kind: InvalidInput, description: "bad" })");
}

}  // namespace
