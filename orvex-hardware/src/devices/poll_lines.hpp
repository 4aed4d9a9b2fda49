#pragma once

// Line handling shared by the family polls. Unlike a query, a poll ends a line at the first CR
// or LF, whatever the device's terminator setting.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "orvex_hardware/devices/reply.hpp"
#include "orvex_hardware/devices/settings.hpp"
#include "orvex_hardware/devices/shared_messages.hpp"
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

// Prefixes looked up by the first byte of the text: a text whose first byte begins none of them
// (a position line, most of a stream) is turned away by one table look-up.
template <std::size_t N>
class PrefixSet {
  public:
    template <class... Prefix>
    consteval explicit PrefixSet(const Prefix&... prefixes)
        : prefixes_{std::string_view(prefixes)...} {
        for (const std::string_view prefix : prefixes_) {
            if (prefix.empty()) {
                throw "an empty prefix would match every text";
            }
            first_bytes_[static_cast<unsigned char>(prefix.front())] = true;
        }
    }

    // Whether text begins with one of the prefixes.
    bool begins(std::string_view text) const {
        if (text.empty() || !first_bytes_[static_cast<unsigned char>(text.front())]) {
            return false;
        }
        for (const std::string_view prefix : prefixes_) {
            if (text.starts_with(prefix)) {
                return true;
            }
        }
        return false;
    }

  private:
    std::array<std::string_view, N> prefixes_;
    std::array<bool, 256> first_bytes_{};
};
template <class... Prefix>
PrefixSet(const Prefix&...) -> PrefixSet<sizeof...(Prefix)>;

// A line split at every delimiter byte; neighbouring delimiters give empty tokens. Every token is
// counted but only the first kHeld are kept: no line form looks further, and splitting the lines
// of a stream must not allocate.
class LineTokens {
  public:
    static constexpr std::size_t kHeld = 4;

    LineTokens(std::string_view line, char delimiter);

    std::size_t size() const { return count_; }
    // index below both size() and kHeld.
    std::string_view operator[](std::size_t index) const { return held_[index]; }

  private:
    std::array<std::string_view, kHeld> held_{};
    std::size_t count_ = 0;
};

// The axis index of a position line's axis token, or its parse error.
struct PositionTexts {
    const char* axis_string_error;
    const char* axis_error;
    char highest_axis_digit;
};
platform::Result<std::uint8_t, SerialError> position_axis(std::string_view axis_token,
                                                          const PositionTexts& texts);

// A position line of the Rilvane receivers, split at the delimiter byte (without its first
// token when the record marker is on): in output mode 2 two tokens, value and axis, in
// millimetres; in modes 3 and 4 three, value, units ("IN" or "MM") and axis. The axis token is
// checked first, then the value, then the units. Nothing when the line fits neither form: it is
// then a reply.
std::optional<platform::Result<shared_messages::Position, SerialError>> receiver_position_line(
    std::string_view line, char delimiter, SerialRecordMarker record_marker, OutputMode mode,
    const PositionTexts& texts);

// The idle cadence of the Rilvane V4 receiver and the Daskel V3 multiplexer, on the count of
// idle polls: the status_period-th sends the status query (only when ask_status) and starts the
// count again; of the others, every queue_period-th sends the next queued command.
struct StatusCadence {
    unsigned queue_period;
    unsigned status_period;
    std::string_view status_command;
};
platform::Result<void, SerialError> status_cadence_step(platform::serial::Port& port,
                                                        CommandQueue& queue, unsigned& idle_polls,
                                                        const StatusCadence& cadence,
                                                        bool ask_status);

// A line that no parser recognised, as text; its bytes must be UTF-8.
platform::Result<std::string, SerialError> unrecognized_text(std::string_view line);

// The poll every family shares: one read, then one line at most. An empty buffer makes it the
// family's idle step; a line of whitespace only is Nothing, any other goes to decode (as
// PolledLine::raw). A line that has been looked at is consumed whatever came of it; an
// incomplete one stays for a later poll.
template <class Message, class IdleStep, class Decode>
PollResult<Message> poll_one_line(platform::serial::Port& port, ReceiveBuffer& buffer,
                                  IdleStep idle_step, Decode decode) {
    if (auto read = poll_read(port, buffer); !read) {
        return platform::err(std::move(read).error());
    }
    if (buffer.empty()) {
        return idle_step();
    }
    const auto line = first_polled_line(buffer);
    if (!line) {
        return Message{shared_messages::Nothing{}};
    }
    PollResult<Message> answer = line->raw.empty()
                                     ? PollResult<Message>(Message{shared_messages::Nothing{}})
                                     : decode(line->raw);
    buffer.consume(line->length);
    return answer;
}

}  // namespace orvex_hardware::devices
