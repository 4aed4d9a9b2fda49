#pragma once

// Line handling shared by the family polls. Unlike a query, a poll ends a line at the first CR
// or LF, whatever the device's terminator setting.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orvex_hardware/devices/reply.hpp"
#include "orvex_hardware/errors.hpp"
#include "orvex_hardware/link.hpp"
#include "platform/core/result.hpp"

namespace orvex_hardware::devices {

template <class Message>
using PollResult = platform::Result<Message, SerialError>;

// The read that begins every poll. A read error other than the time-out is printed (the one line
// the library ever writes) and returned; the buffer keeps what it held.
platform::Result<void, SerialError> poll_read(platform::serial::Port& port, ReceiveBuffer& buffer);

// The first complete line of the buffer, as polls see it.
struct PolledLine {
    // From the first byte that is not whitespace through the byte that ended the line, that
    // byte included; empty when the line holds only whitespace.
    std::string_view raw;
    // Bytes that consuming the line removes from the buffer.
    std::size_t length;
};

// Nothing while no CR or LF has arrived.
std::optional<PolledLine> first_polled_line(const ReceiveBuffer& buffer);

std::string_view trim_end(std::string_view text);

bool begins_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes);

// Splits at every delimiter byte; neighbouring delimiters give empty tokens.
std::vector<std::string_view> split_tokens(std::string_view line, char delimiter);

// The axis index of a position line's axis token, or its parse error.
struct PositionTexts {
    const char* axis_string_error;
    const char* axis_error;
    char highest_axis_digit;
};
platform::Result<std::uint8_t, SerialError> position_axis(std::string_view axis_token,
                                                          const PositionTexts& texts);

// The metres of a position line in the receivers' layouts: the axis token is checked first,
// then the value, then the units token when there is one ("IN" or "MM"; none means millimetres).
platform::Result<std::pair<std::uint8_t, double>, SerialError> receiver_position(
    std::string_view value_token, std::optional<std::string_view> units_token,
    std::string_view axis_token, const PositionTexts& texts);

// A line that no parser recognised, as text; its bytes must be UTF-8.
platform::Result<std::string, SerialError> unrecognized_text(std::string_view line);

}  // namespace orvex_hardware::devices
