/*
 * Holds the line helpers that the family polls share. poll_read adds bytes to the receive buffer,
 * first_polled_line finds the first line ended by CR or LF, and LineTokens splits that line at the
 * delimiter. Receiver position lines become metres, and the idle cadence spaces out queued
 * commands and status queries. These functions only look at the buffer; the caller removes
 * PolledLine::length bytes once the line has been decoded.
 */
#include "poll_lines.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "orvex_hardware/devices/number.hpp"

namespace orvex_hardware::devices {

namespace {

// The first CR or LF. A plain loop: find_first_of calls memchr once for every byte it passes.
std::size_t find_line_end(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\r' || bytes[at] == '\n') {
            return at;
        }
    }
    return std::string_view::npos;
}

}  // namespace

platform::Result<void, SerialError> poll_read(platform::serial::Port& port, ReceiveBuffer& buffer) {
    // read_available with any line end, its line search done as first_polled_line does it.
    auto read = port.read_all(
        [&buffer](std::span<const std::uint8_t> chunk) {
            buffer.append({reinterpret_cast<const char*>(chunk.data()), chunk.size()});
        },
        [&buffer] { return find_line_end(buffer.bytes()) != std::string_view::npos; });
    if (!read) {
        IoError error = std::move(read).error();
        fmt::print("Read error: {}\n", platform::serial::display_text(error));
        std::fflush(stdout);
        return platform::err(SerialError(std::move(error)));
    }
    return {};
}

std::optional<PolledLine> first_polled_line(const ReceiveBuffer& buffer) {
    const std::string_view bytes = buffer.bytes();
    // A CR LF pair ends the line at the CR. The LF stays in the buffer, becomes a line with end 0
    // on the next poll, and its raw text is empty.
    const std::size_t end = find_line_end(bytes);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    // Leading whitespace is skipped but the end byte is kept. For "  12.5\r", end is 6 and start
    // is 2, so raw is "12.5\r" and length is 7.
    std::size_t start = 0;
    while (start < end && is_line_whitespace(bytes[start])) {
        ++start;
    }
    const std::string_view raw =
        start == end ? std::string_view{} : bytes.substr(start, end + 1 - start);
    return PolledLine{raw, end + 1};
}

std::string_view trim_end(std::string_view text) {
    while (!text.empty() && is_line_whitespace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

LineTokens::LineTokens(std::string_view line, char delimiter) {
    // Splitting runs to the end even after kHeld tokens, so size() counts every token. With ',' as
    // delimiter, "a,,b" gives "a", "" and "b"; "" gives one empty token; "1,2,3,4,5" keeps four
    // tokens and reports 5.
    std::size_t start = 0;
    while (true) {
        const std::size_t next = line.find(delimiter, start);
        if (count_ < kHeld) {
            held_[count_] = next == std::string_view::npos ? line.substr(start)
                                                           : line.substr(start, next - start);
        }
        ++count_;
        if (next == std::string_view::npos) {
            return;
        }
        start = next + 1;
    }
}

platform::Result<std::uint8_t, SerialError> position_axis(std::string_view axis_token,
                                                          const PositionTexts& texts) {
    // "12" or an empty token gets axis_string_error, while '0' or a digit above highest_axis_digit
    // gets axis_error; '1' maps to index 0.
    if (axis_token.size() != 1) {
        return platform::err(SerialError(SerialParseError{texts.axis_string_error}));
    }
    const char digit = axis_token.front();
    if (digit < '1' || digit > texts.highest_axis_digit) {
        return platform::err(SerialError(SerialParseError{texts.axis_error}));
    }
    return static_cast<std::uint8_t>(digit - '1');
}

namespace {

platform::Result<shared_messages::Position, SerialError> receiver_position(
    std::string_view value_token, std::optional<std::string_view> units_token,
    std::string_view axis_token, const PositionTexts& texts) {
    auto axis = position_axis(axis_token, texts);
    if (!axis) {
        return platform::err(std::move(axis).error());
    }
    auto value = parse_position_value(value_token);
    if (!value) {
        return platform::err(std::move(value).error());
    }
    // With no units token (mode 2) the value is in millimetres. "2.5" with "IN" becomes 0.0635 m
    // and with "MM" 0.0025 m; any other units text is an error.
    double metres_per_unit = 0.001;
    if (units_token) {
        if (*units_token == "IN") {
            metres_per_unit = 0.0254;
        } else if (*units_token != "MM") {
            return platform::err(
                SerialError(SerialParseError{"Invalid units in position message."}));
        }
    }
    return shared_messages::Position{*axis, *value * metres_per_unit};
}

}  // namespace

std::optional<platform::Result<shared_messages::Position, SerialError>> receiver_position_line(
    std::string_view line, char delimiter, SerialRecordMarker record_marker, OutputMode mode,
    const PositionTexts& texts) {
    // The first token and its delimiter are dropped, so "X,12.5,2" with ',' is split as "12.5,2".
    if (record_marker == SerialRecordMarker::On) {
        const std::size_t marker_end = line.find(delimiter);
        if (marker_end == std::string_view::npos) {
            return std::nullopt;  // the marker alone fits neither form
        }
        line.remove_prefix(marker_end + 1);
    }
    const LineTokens tokens(line, delimiter);
    // Any other pairing of mode and token count returns nothing, so the caller can try the line as
    // a reply.
    if (mode == OutputMode::Mode2 && tokens.size() == 2) {
        return receiver_position(tokens[0], std::nullopt, tokens[1], texts);
    }
    if (mode >= OutputMode::Mode3 && tokens.size() == 3) {
        return receiver_position(tokens[0], tokens[1], tokens[2], texts);
    }
    return std::nullopt;
}

platform::Result<void, SerialError> status_cadence_step(platform::serial::Port& port,
                                                        CommandQueue& queue, unsigned& idle_polls,
                                                        const StatusCadence& cadence,
                                                        bool ask_status) {
    // The count rises before it is tested. With status_period 10 and queue_period 3, polls 3, 6
    // and 9 send a queued command; poll 10 sends the status query (or nothing without ask_status)
    // and resets the count to 0, and never also sends a queued command.
    ++idle_polls;
    if (idle_polls == cadence.status_period) {
        idle_polls = 0;
        return ask_status ? detail::send_command(port, cadence.status_command)
                          : platform::Result<void, SerialError>{};
    }
    if (idle_polls % cadence.queue_period == 0) {
        return send_next_queued_command(port, queue);
    }
    return {};
}

// Only bytes that decode as UTF-8 are reported as text; otherwise the decoding error is returned.
platform::Result<std::string, SerialError> unrecognized_text(std::string_view line) {
    auto text = string_from_utf8(line);
    if (!text) {
        return platform::err(SerialError(std::move(text).error()));
    }
    return std::move(*text);
}

}  // namespace orvex_hardware::devices
