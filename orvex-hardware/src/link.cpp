/*
 * Carries text commands and replies over a serial port. Outgoing commands are written whole and
 * then drained. Incoming bytes collect in a bounded ReceiveBuffer, from which complete lines are
 * taken by their terminator. query_firmware_version flushes stale input, sends two bare
 * terminators and then 'v' plus the terminator, and waits for a line that starts with the family's
 * banner. send_next_queued_command sends at most one queued command per call. Port errors are
 * wrapped in SerialError so callers handle one error type.
 */
#include "orvex_hardware/link.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace orvex_hardware {

namespace {

std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

platform::Result<void, SerialError> write_bytes(platform::serial::Port& port,
                                                std::string_view bytes) {
    if (auto written = port.write_all(as_bytes(bytes)); !written) {
        return platform::err(SerialError{std::move(written).error()});
    }
    return {};
}

platform::Result<void, SerialError> drain(platform::serial::Port& port) {
    if (auto drained = port.drain(); !drained) {
        return platform::err(SerialError{std::move(drained).error()});
    }
    return {};
}

}  // namespace

// Keeps at most kReceiveBufferLimit bytes. On overflow, the buffered bytes, or the oversized chunk
// itself, are dropped. If that drop ended mid-line, input is skipped through the next line end, so
// no cut line is joined to another. With a limit of 8, buffer "abcdef" and chunk "ghExy" (where E
// is a byte of kAnyLineEnd): 6 + 5 > 8 and "abcdef" ends mid-line, so the loop skips "ghE" and
// keeps "xy".
void ReceiveBuffer::append(std::string_view more) {
    while (!more.empty()) {
        if (discarding_) {
            const std::size_t end = more.find_first_of(kAnyLineEnd);
            if (end == std::string_view::npos) {
                // Still inside the cut line: the whole chunk belongs to it and is dropped.
                return;
            }
            more.remove_prefix(end + 1);
            discarding_ = false;
            continue;
        }
        if (data_.size() + more.size() <= kReceiveBufferLimit) {
            data_.append(more);
            return;
        }
        // A drop that ends at a line end cuts no line; the bytes after it start a fresh one.
        const std::string_view dropped = more.size() > kReceiveBufferLimit ? more : bytes();
        discarding_ =
            !dropped.empty() && kAnyLineEnd.find(dropped.back()) == std::string_view::npos;
        data_.clear();
        // An oversized chunk is dropped whole. A chunk that fits once the buffer is cleared goes
        // round the loop again.
        if (more.size() > kReceiveBufferLimit) {
            return;
        }
    }
}

void ReceiveBuffer::consume(std::size_t count) {
    // Clamps count, so consuming more than is buffered empties the buffer instead of running past
    // its end.
    data_.erase(data_.begin(),
                data_.begin() + static_cast<std::ptrdiff_t>(std::min(count, data_.size())));
}

bool is_line_whitespace(char byte) {
    // Vertical tab is not counted as line whitespace.
    return byte == '\t' || byte == '\n' || byte == '\f' || byte == '\r' || byte == ' ';
}

std::string_view trim_line_whitespace(std::string_view text) {
    while (!text.empty() && is_line_whitespace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_line_whitespace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Removes nothing from the buffer. The returned count is the raw length including the terminator,
// while the text is trimmed. For buffer " OK\r\nnext" and terminator '\n' this gives text "OK" and
// count 5.
std::optional<Line> take_line(const ReceiveBuffer& buffer, std::uint8_t terminator) {
    const std::string_view bytes = buffer.bytes();
    const std::size_t end = bytes.find(static_cast<char>(terminator));
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    return Line{trim_line_whitespace(bytes.substr(0, end + 1)), end + 1};
}

platform::Result<void, IoError> read_available(platform::serial::Port& port, ReceiveBuffer& buffer,
                                               std::string_view line_ends) {
    // The first callback stores each chunk; the second tells read_all whether any byte of
    // line_ends is now buffered.
    return port.read_all(
        [&buffer](std::span<const std::uint8_t> chunk) {
            buffer.append({reinterpret_cast<const char*>(chunk.data()), chunk.size()});
        },
        [&buffer, line_ends] {
            return buffer.bytes().find_first_of(line_ends) != std::string_view::npos;
        });
}

namespace detail {

platform::Result<void, SerialError> send_command(platform::serial::Port& port,
                                                 std::string_view command) {
    if (auto written = write_bytes(port, command); !written) {
        return written;
    }
    return drain(port);
}

platform::Result<void, SerialError> read_reply(platform::serial::Port& port, ReceiveBuffer& buffer,
                                               std::uint8_t terminator) {
    const char end = static_cast<char>(terminator);
    // Waits only for this one terminator byte, not for every line end.
    if (auto read = read_available(port, buffer, std::string_view(&end, 1)); !read) {
        return platform::err(SerialError{std::move(read).error()});
    }
    return {};
}

SerialError query_timeout() {
    // A synthetic TimedOut error, which firmware_query_failure turns into DeviceNotTarvimoxDevice.
    return IoError{IoErrorKind::TimedOut, std::string(kQueryTimeoutMessage)};
}

std::chrono::steady_clock::time_point steady_now() {
    return std::chrono::steady_clock::now();
}

}  // namespace detail

platform::Result<std::string, SerialError> query_firmware_version(platform::serial::Port& port,
                                                                  ReceiveBuffer& buffer,
                                                                  std::uint8_t terminator,
                                                                  std::string_view banner) {
    // Whatever was received before the question cannot be its answer: it is read until the data
    // pauses, not only up to a complete line, and thrown away.
    (void)read_available(port, buffer, kUntilQuiet);
    // The flush's own error is ignored; the buffer is emptied either way, so only bytes that
    // arrive after the request are parsed.
    buffer.clear();

    const char end = static_cast<char>(terminator);
    const std::array<char, 2> version_request{'v', end};
    // Each part is written separately and a failed write ends the query before the drain. The
    // drain happens once, after all three parts.
    for (const std::string_view part :
         {std::string_view(&end, 1), std::string_view(&end, 1),
          std::string_view(version_request.data(), version_request.size())}) {
        if (auto written = write_bytes(port, part); !written) {
            return platform::err(std::move(written).error());
        }
    }
    if (auto drained = drain(port); !drained) {
        return platform::err(std::move(drained).error());
    }

    // A line without the banner yields an empty optional rather than an error. A line with it
    // yields the rest of the line as the version, and invalid UTF-8 there is an error.
    auto banner_line = [banner](std::string_view line) -> ParseResult<std::string> {
        if (!line.starts_with(banner)) {
            return std::optional<std::string>{};
        }
        auto version = string_from_utf8(line.substr(banner.size()));
        if (!version) {
            return platform::err(SerialError{std::move(version).error()});
        }
        return std::optional<std::string>{std::move(*version)};
    };
    return detail::await_reply(port, buffer, terminator, banner_line, detail::steady_now);
}

platform::Result<void, SerialError> send_next_queued_command(platform::serial::Port& port,
                                                             CommandQueue& queue) {
    if (queue.empty()) {
        return {};
    }
    // The command leaves the queue before it is sent, so a failed send is not repeated by the next
    // call.
    const std::string command = std::move(queue.front());
    queue.pop_front();
    return detail::send_command(port, command);
}

}  // namespace orvex_hardware
