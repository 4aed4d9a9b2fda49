/*
 * Checks how the hardware library's errors and port values turn into text, and how failures are
 * sorted into connection errors. It covers baud values and names, the debug form and equality of
 * DevicePort, the debug and display forms of SerialError and ConnectionError, what
 * string_from_utf8 reports for bad bytes, and how firmware_query_failure and communication_failure
 * wrap a failed query. Most tests are tables that pair an error with the exact strings it must
 * produce. Any change to formatting must be matched here. The helpers query_timeout and vanished
 * build the two I/O errors that several tests reuse.
 */
#include "orvex_hardware/errors.hpp"

#include <gtest/gtest.h>

#include "orvex_hardware/devices/serial_baud_rate.hpp"
#include "orvex_hardware/messages/device_port.hpp"
#include "support/printers.hpp"

namespace {

using namespace orvex_hardware;
using platform::serial::SerialPortError;
using platform::serial::SerialPortErrorKind;

// Builds the timed-out I/O error a firmware query gives when no answer comes. The
// FromFailedQueries test expects firmware_query_failure to turn this error, and only this one,
// into DeviceNotTarvimoxDevice.
IoError query_timeout() {
    return IoError{IoErrorKind::TimedOut, "Timeout waiting for firmware version response"};
}

// Builds an OS-level I/O error from error number 5. The debug form expected below shows that it
// carries code 5, kind Other and the system's message text, and is_io_error counts it as an I/O
// error.
IoError vanished() {
    return platform::serial::io_error_from_errno(5);
}

// baud_value gives the rate as a number, while debug_form prints the enumerator's name ("B9600")
// rather than the number.
TEST(SerialBaudRate, ValuesAndNames) {
    EXPECT_EQ(baud_value(SerialBaudRate::B1200), 1200u);
    EXPECT_EQ(baud_value(SerialBaudRate::B2400), 2400u);
    EXPECT_EQ(baud_value(SerialBaudRate::B9600), 9600u);
    EXPECT_EQ(baud_value(SerialBaudRate::B19200), 19200u);
    EXPECT_EQ(baud_value(SerialBaudRate::B38400), 38400u);
    EXPECT_EQ(baud_value(SerialBaudRate::B57600), 57600u);
    EXPECT_EQ(baud_value(SerialBaudRate::B115200), 115200u);
    EXPECT_EQ(debug_form(SerialBaudRate::B9600), "B9600");
    EXPECT_EQ(debug_form(SerialBaudRate::B115200), "B115200");
}

// The debug form names the family, then lists the port, rate and version as fields. Text fields
// are quoted.
TEST(DevicePort, ConstructorsAndDebugForm) {
    EXPECT_EQ(debug_form(DevicePort::rilvane_v4("COM3", SerialBaudRate::B9600, "2.10")),
              R"(RilvaneV4 { com_port: "COM3", baud_rate: B9600, fw_version: "2.10" })");
    EXPECT_EQ(debug_form(DevicePort::daskel_v3("/dev/ttyUSB0", SerialBaudRate::B19200, "1.4")),
              R"(DaskelV3 { com_port: "/dev/ttyUSB0", baud_rate: B19200, fw_version: "1.4" })");
    EXPECT_EQ(debug_form(DevicePort::rilvane_v3("C\\1", SerialBaudRate::B1200, "a\"b\tc\x01")),
              R"(RilvaneV3 { com_port: "C\\1", baud_rate: B1200, fw_version: "a\"b\tc\u{1}" })");
    const DevicePort port = DevicePort::rilvane_v3("COM1", SerialBaudRate::B2400, "3.0");
    EXPECT_EQ(port.family, DeviceFamily::RilvaneV3);
    // Equality compares the family as well as the fields, so the same port, rate and version under
    // RilvaneV4 compares unequal.
    EXPECT_EQ(port, DevicePort::rilvane_v3("COM1", SerialBaudRate::B2400, "3.0"));
    EXPECT_NE(port, DevicePort::rilvane_v4("COM1", SerialBaudRate::B2400, "3.0"));
}

// Each row fixes both forms of one SerialError alternative. The debug form names the alternative
// and nests its fields; the display form is the bare message. The last row shows that an IoError
// with an empty message displays its kind's own text ("broken pipe").
TEST(SerialError, DebugAndDisplayForms) {
    struct Case {
        SerialError error;
        const char* debug;
        const char* display;
    };
    // The UTF-8 rows trace the error's two fields. "ab\xff" has two good bytes and then one bad
    // byte, so valid_up_to is 2 and error_len is Some(1). "x\xe2\x82" ends partway through a
    // sequence, so error_len is None and the display text says "incomplete".
    const Case cases[] = {
        {SerialParseError{"Invalid axis index"}, R"(SerialParseError("Invalid axis index"))",
         "Invalid axis index"},
        {string_from_utf8("ab\xff").error(),
         "FromUtf8Error(FromUtf8Error { bytes: [97, 98, 255], error: Utf8Error { valid_up_to: "
         "2, error_len: Some(1) } })",
         "invalid utf-8 sequence of 1 bytes from index 2"},
        {string_from_utf8("x\xe2\x82").error(),
         "FromUtf8Error(FromUtf8Error { bytes: [120, 226, 130], error: Utf8Error { "
         "valid_up_to: 1, error_len: None } })",
         "incomplete utf-8 byte sequence from index 1"},
        {query_timeout(),
         R"(IoError(Custom { kind: TimedOut, error: "Timeout waiting for firmware version response" }))",
         "Timeout waiting for firmware version response"},
        {vanished(), R"(IoError(Os { code: 5, kind: Other, message: "Input/output error" }))",
         "Input/output error (os error 5)"},
        {IoError{IoErrorKind::BrokenPipe, ""}, "IoError(Kind(BrokenPipe))", "broken pipe"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(debug_form(c.error), c.debug);
        EXPECT_EQ(display_text(c.error), c.display);
    }
    // is_io_error is true for the IoError alternative and false for a parse error and for a UTF-8
    // conversion error.
    EXPECT_TRUE(is_io_error(vanished()));
    EXPECT_FALSE(is_io_error(SerialParseError{"x"}));
    EXPECT_FALSE(is_io_error(string_from_utf8("\xc0").error()));
}

// On bad input, valid_up_to counts the leading bytes that form valid text. error_len gives the
// length of the bytes that cannot begin a valid sequence, or nullopt when the input simply ends
// inside a sequence that could still be completed, as in the "ok" row.
TEST(SerialError, Utf8FaultsAsTheConversionReportsThem) {
    struct Case {
        const char* bytes;
        std::size_t valid_up_to;
        std::optional<std::uint8_t> error_len;
    };
    const Case cases[] = {
        {"\xc0\x80", 0, 1},          // overlong lead
        {"a\xe0\x80\x80", 1, 1},     // overlong three-byte form
        {"\xed\xa0\x80", 0, 1},      // surrogate
        {"\xe2\x82x", 0, 2},         // broken after two bytes
        {"\xf0\x9f\x98x", 0, 3},     // broken after three bytes
        {"\xf4\x90\x80\x80", 0, 1},  // above U+10FFFF
        {"ok\xf0\x9f\x98", 2, std::nullopt},
        {"\x80", 0, 1},
    };
    // ASSERT_FALSE ends the test at the first input that converts. Each message carries the input
    // bytes, so a failure names its row.
    for (const Case& c : cases) {
        const auto result = string_from_utf8(c.bytes);
        ASSERT_FALSE(result.has_value()) << c.bytes;
        EXPECT_EQ(result.error().valid_up_to, c.valid_up_to) << c.bytes;
        EXPECT_EQ(result.error().error_len, c.error_len) << c.bytes;
    }
    // Valid input, including multi-byte sequences, comes back byte for byte unchanged.
    EXPECT_EQ(string_from_utf8("2.10 \xc3\xa9\xf0\x9f\x98\x80").value(),
              "2.10 \xc3\xa9\xf0\x9f\x98\x80");
}

// A display form writes the port and the numeric baud into a sentence and appends the source
// error's display text. A debug form keeps the enumerator name and nests the source's debug form.
// The last row shows that the port name is escaped in the debug form but printed raw in the
// display form.
TEST(ConnectionError, DebugAndDisplayForms) {
    struct Case {
        ConnectionError error;
        const char* debug;
        const char* display;
    };
    const Case cases[] = {
        {SerialPortConnectionFailed{
             "COM3", SerialBaudRate::B9600,
             SerialPortError{SerialPortErrorKind::NoDevice, "No such file or directory"}},
         R"(SerialPortConnectionFailed { port: "COM3", baud: B9600, source: SerialPortError { kind: NoDevice, description: "No such file or directory" } })",
         "Failed to open serial port COM3 at 9600 baud: No such file or directory"},
        {SerialPortConnectionFailed{
             "/dev/ttyS0", SerialBaudRate::B57600,
             SerialPortError{SerialPortErrorKind::Io, "Serial port is already in use",
                             IoErrorKind::ResourceBusy}},
         R"(SerialPortConnectionFailed { port: "/dev/ttyS0", baud: B57600, source: SerialPortError { kind: Io(ResourceBusy), description: "Serial port is already in use" } })",
         "Failed to open serial port /dev/ttyS0 at 57600 baud: Serial port is already in use"},
        {SerialPortCommunicationFailed{"COM5", SerialBaudRate::B19200,
                                       SerialParseError{"Invalid Echo mode"}},
         R"(SerialPortCommunicationFailed { port: "COM5", baud: B19200, source: SerialParseError("Invalid Echo mode") })",
         "Failed to communicate with the device on COM5 at 19200 baud: Invalid Echo mode"},
        {DeviceNotTarvimoxDevice{"COM4", SerialBaudRate::B115200},
         R"(DeviceNotTarvimoxDevice { port: "COM4", baud: B115200 })",
         "The device on COM4 at 115200 baud is not a Tarvimox device"},
        {DeviceNotQueryable{"CO\"M", SerialBaudRate::B1200},
         R"(DeviceNotQueryable { port: "CO\"M", baud: B1200 })",
         "The device on CO\"M at 1200 baud cannot be queried"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(debug_form(c.error), c.debug);
        EXPECT_EQ(display_text(c.error), c.display);
    }
}

// The time-out becomes DeviceNotTarvimoxDevice, and the error itself is dropped. An OS I/O error
// or a bad-UTF-8 version is kept inside SerialPortCommunicationFailed. communication_failure wraps
// even the time-out as a communication failure.
TEST(ConnectionError, FromFailedQueries) {
    const std::string kPort = "COM4";
    // Only running out of passes means "no device of ours"; any other failure is a fault.
    EXPECT_EQ(firmware_query_failure(kPort, SerialBaudRate::B115200, query_timeout()),
              ConnectionError(DeviceNotTarvimoxDevice{"COM4", SerialBaudRate::B115200}));
    EXPECT_EQ(
        firmware_query_failure(kPort, SerialBaudRate::B9600, vanished()),
        ConnectionError(SerialPortCommunicationFailed{"COM4", SerialBaudRate::B9600, vanished()}));
    const SerialError bad_version = string_from_utf8("2.\xff").error();
    EXPECT_EQ(
        firmware_query_failure(kPort, SerialBaudRate::B9600, bad_version),
        ConnectionError(SerialPortCommunicationFailed{"COM4", SerialBaudRate::B9600, bad_version}));
    EXPECT_EQ(communication_failure(kPort, SerialBaudRate::B2400, query_timeout()),
              ConnectionError(
                  SerialPortCommunicationFailed{"COM4", SerialBaudRate::B2400, query_timeout()}));
}

}  // namespace
