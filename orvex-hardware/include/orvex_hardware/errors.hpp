#pragma once

// The two error types of the device library: SerialError for one exchange on an open port and
// ConnectionError for opening a device.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "orvex_hardware/devices/serial_baud_rate.hpp"
#include "platform/core/result.hpp"
#include "platform/serial/error.hpp"

namespace orvex_hardware {

using IoErrorKind = platform::serial::IoErrorKind;
using IoError = platform::serial::IoError;

// A reply line taken as the answer does not decode; the message is a fixed text of the parser.
struct SerialParseError {
    const char* message;

    friend bool operator==(const SerialParseError& a, const SerialParseError& b) {
        return std::string_view(a.message) == std::string_view(b.message);
    }
};

// Reply bytes that had to be text are not valid UTF-8.
struct FromUtf8Error {
    std::vector<std::uint8_t> bytes;
    // Length of the valid prefix.
    std::size_t valid_up_to = 0;
    // Length of the invalid sequence at valid_up_to; absent when the input ends in the middle of
    // a sequence that could still have become valid.
    std::optional<std::uint8_t> error_len;

    friend bool operator==(const FromUtf8Error&, const FromUtf8Error&) = default;
};

using SerialError = std::variant<SerialParseError, FromUtf8Error, IoError>;

bool is_io_error(const SerialError& error);

// The bytes as text, or the FromUtf8Error that says where they stop being UTF-8.
platform::Result<std::string, FromUtf8Error> string_from_utf8(std::string_view bytes);

// The serial-port layer refused to open the port.
struct SerialPortConnectionFailed {
    std::string port;
    SerialBaudRate baud;
    platform::serial::SerialPortError source;
    friend bool operator==(const SerialPortConnectionFailed&,
                           const SerialPortConnectionFailed&) = default;
};

// The port opened, but an exchange during the opening failed.
struct SerialPortCommunicationFailed {
    std::string port;
    SerialBaudRate baud;
    SerialError source;
    friend bool operator==(const SerialPortCommunicationFailed&,
                           const SerialPortCommunicationFailed&) = default;
};

// The port opened, but no firmware banner came back.
struct DeviceNotTarvimoxDevice {
    std::string port;
    SerialBaudRate baud;
    friend bool operator==(const DeviceNotTarvimoxDevice&,
                           const DeviceNotTarvimoxDevice&) = default;
};

// Kept for completeness of the type; nothing produces it.
struct DeviceNotQueryable {
    std::string port;
    SerialBaudRate baud;
    friend bool operator==(const DeviceNotQueryable&, const DeviceNotQueryable&) = default;
};

using ConnectionError = std::variant<SerialPortConnectionFailed, SerialPortCommunicationFailed,
                                     DeviceNotTarvimoxDevice, DeviceNotQueryable>;

// A failed firmware query during an open: a time-out means nothing answered with a banner
// (DeviceNotTarvimoxDevice); anything else is a communication failure.
ConnectionError firmware_query_failure(std::string_view port, SerialBaudRate baud,
                                       SerialError error);
// A failed setting query during an open.
ConnectionError communication_failure(std::string_view port, SerialBaudRate baud,
                                      SerialError error);

// Debug forms as logged, e.g. SerialParseError("Invalid axis index"),
// IoError(Custom { kind: TimedOut, error: "..." }),
// DeviceNotTarvimoxDevice { port: "COM4", baud: B115200 }.
std::string debug_form(const SerialParseError& error);
std::string debug_form(const FromUtf8Error& error);
std::string debug_form(const SerialError& error);
std::string debug_form(const ConnectionError& error);

// One-line texts for people.
std::string display_text(const FromUtf8Error& error);
std::string display_text(const SerialError& error);
std::string display_text(const ConnectionError& error);

}  // namespace orvex_hardware
