/*
 * Builds and renders the errors of the serial link. It checks reply bytes for UTF-8 validity and
 * records where they stop being valid. It classifies a failed firmware query as either a device
 * that did not answer in time or a communication failure. Every error can be rendered in two ways:
 * as a debug form in a record-like syntax, where the ConnectionError variants share the open
 * prefix built by record, or as a display sentence.
 */
#include "orvex_hardware/errors.hpp"

#include <fmt/format.h>

#include <utility>

#include "platform/core/quote.hpp"

namespace orvex_hardware {

namespace {

// Continuation bytes have the pattern 10xxxxxx; for example 0xA9 & 0xC0 = 0x80.
bool is_continuation(std::uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// Where the bytes stop being UTF-8, with the length of the offending sequence: 1 to 3 for a
// sequence that can never become valid, absent when the input ends inside one that still could.
struct Utf8Fault {
    std::size_t valid_up_to;
    std::optional<std::uint8_t> error_len;
};

// Walks one sequence at a time and returns the first fault, or nothing when all of the text is
// valid. For "a\xC3" it gives valid_up_to 1 and no length, because 0xC3 still waits for a
// continuation byte. For "a\xC3\x28" it gives valid_up_to 1 and length 1, because 0x28 is not a
// continuation byte.
std::optional<Utf8Fault> find_utf8_fault(std::string_view text) {
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const std::uint8_t first = at(i);
        if (first < 0x80) {
            ++i;
            continue;
        }
        // The second byte's range depends on the first: it rules out overlong forms, surrogates
        // and values above U+10FFFF.
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        std::size_t width = 0;
        if (first >= 0xC2 && first <= 0xDF) {
            width = 2;
        } else if (first >= 0xE0 && first <= 0xEF) {
            width = 3;
            low = first == 0xE0 ? 0xA0 : 0x80;
            high = first == 0xED ? 0x9F : 0xBF;
        } else if (first >= 0xF0 && first <= 0xF4) {
            width = 4;
            low = first == 0xF0 ? 0x90 : 0x80;
            high = first == 0xF4 ? 0x8F : 0xBF;
        } else {
            // 0x80 to 0xC1 (a stray continuation byte or an overlong two-byte lead) and 0xF5 to
            // 0xFF can never start a sequence, so the fault is this single byte.
            return Utf8Fault{start, 1};
        }
        for (std::size_t k = 1; k < width; ++k) {
            if (start + k >= text.size()) {
                // The input ended inside a sequence that was valid so far. The length is therefore
                // absent, which display_text reports as an incomplete sequence rather than an
                // invalid one.
                return Utf8Fault{start, std::nullopt};
            }
            const std::uint8_t byte = at(start + k);
            const bool fits = k == 1 ? (byte >= low && byte <= high) : is_continuation(byte);
            if (!fits) {
                // The length counts the bytes before the offending one. For E2 82 41, the check
                // fails at k = 2, so error_len is 2.
                return Utf8Fault{start, static_cast<std::uint8_t>(k)};
            }
        }
        // Reached only when every byte of the sequence fit.
        i = start + width;
    }
    return std::nullopt;
}

// Leaves the record open; each caller appends its own fields and the closing " }".
std::string record(const char* name, const std::string& port, SerialBaudRate baud) {
    return fmt::format("{} {{ port: {}, baud: {}", name, platform::quote(port), debug_form(baud));
}

}  // namespace

bool is_io_error(const SerialError& error) {
    return std::holds_alternative<IoError>(error);
}

platform::Result<std::string, FromUtf8Error> string_from_utf8(std::string_view bytes) {
    if (const auto fault = find_utf8_fault(bytes)) {
        return platform::err(FromUtf8Error{std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                                           fault->valid_up_to, fault->error_len});
    }
    return std::string(bytes);
}

ConnectionError firmware_query_failure(std::string_view port, SerialBaudRate baud,
                                       SerialError error) {
    // A timed-out firmware query is treated as a device that does not speak this protocol. Every
    // other error, including other I/O kinds, becomes a communication failure.
    if (const auto* io = std::get_if<IoError>(&error); io && io->kind == IoErrorKind::TimedOut) {
        return DeviceNotTarvimoxDevice{std::string(port), baud};
    }
    return SerialPortCommunicationFailed{std::string(port), baud, std::move(error)};
}

// Unlike firmware_query_failure, this keeps a timeout as a communication failure.
ConnectionError communication_failure(std::string_view port, SerialBaudRate baud,
                                      SerialError error) {
    return SerialPortCommunicationFailed{std::string(port), baud, std::move(error)};
}

std::string debug_form(const SerialParseError& error) {
    return "SerialParseError(" + platform::quote(error.message) + ")";
}

std::string debug_form(const FromUtf8Error& error) {
    // For bytes {0x61, 0xC3} with no length this prints "bytes: [97, 195]" and "error_len: None".
    return fmt::format(
        "FromUtf8Error {{ bytes: [{}], error: Utf8Error {{ valid_up_to: {}, error_len: {} }} }}",
        fmt::join(error.bytes, ", "), error.valid_up_to,
        error.error_len ? fmt::format("Some({})", *error.error_len) : std::string("None"));
}

std::string debug_form(const SerialError& error) {
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, SerialParseError>) {
                return debug_form(e);
            } else if constexpr (std::is_same_v<E, FromUtf8Error>) {
                // The inner form already starts with the type name, so the result reads
                // FromUtf8Error(FromUtf8Error { ... }).
                return "FromUtf8Error(" + debug_form(e) + ")";
            } else {
                return "IoError(" + platform::serial::debug_form(e) + ")";
            }
        },
        error);
}

std::string debug_form(const ConnectionError& error) {
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, SerialPortConnectionFailed>) {
                return record("SerialPortConnectionFailed", e.port, e.baud) +
                       ", source: " + platform::serial::debug_form(e.source) + " }";
            } else if constexpr (std::is_same_v<E, SerialPortCommunicationFailed>) {
                return record("SerialPortCommunicationFailed", e.port, e.baud) +
                       ", source: " + debug_form(e.source) + " }";
            } else if constexpr (std::is_same_v<E, DeviceNotTarvimoxDevice>) {
                return record("DeviceNotTarvimoxDevice", e.port, e.baud) + " }";
            } else {
                // This branch covers DeviceNotQueryable, which, like DeviceNotTarvimoxDevice,
                // prints no source field.
                return record("DeviceNotQueryable", e.port, e.baud) + " }";
            }
        },
        error);
}

std::string display_text(const FromUtf8Error& error) {
    // A present length means a sequence that can never become valid; an absent one means the input
    // was cut off inside a sequence.
    if (error.error_len) {
        return fmt::format("invalid utf-8 sequence of {} bytes from index {}", *error.error_len,
                           error.valid_up_to);
    }
    return fmt::format("incomplete utf-8 byte sequence from index {}", error.valid_up_to);
}

std::string display_text(const SerialError& error) {
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, SerialParseError>) {
                return e.message;
            } else if constexpr (std::is_same_v<E, FromUtf8Error>) {
                return display_text(e);
            } else {
                return platform::serial::display_text(e);
            }
        },
        error);
}

std::string display_text(const ConnectionError& error) {
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            // Every alternative carries baud, so the rate in bits per second is computed once
            // before the branch.
            const std::uint32_t baud = baud_value(e.baud);
            if constexpr (std::is_same_v<E, SerialPortConnectionFailed>) {
                return fmt::format("Failed to open serial port {} at {} baud: {}", e.port, baud,
                                   platform::serial::display_text(e.source));
            } else if constexpr (std::is_same_v<E, SerialPortCommunicationFailed>) {
                return fmt::format("Failed to communicate with the device on {} at {} baud: {}",
                                   e.port, baud, display_text(e.source));
            } else if constexpr (std::is_same_v<E, DeviceNotTarvimoxDevice>) {
                return fmt::format("The device on {} at {} baud is not a Tarvimox device", e.port,
                                   baud);
            } else {
                return fmt::format("The device on {} at {} baud cannot be queried", e.port, baud);
            }
        },
        error);
}

}  // namespace orvex_hardware
