#pragma once

// The serial link to a device: the buffer of received bytes, line taking, the send-and-wait
// query, the firmware query and the queue of commands sent one at a time by the polls.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "orvex_hardware/errors.hpp"
#include "platform/core/result.hpp"
#include "platform/serial/port.hpp"

namespace orvex_hardware {

inline constexpr std::uint8_t kLf = 10;
inline constexpr std::uint8_t kCr = 13;

// Firmware banners: the version is the rest of the line.
inline constexpr std::string_view kRfReceiverBanner = "Tarvimox RF Receiver ";
inline constexpr std::string_view kMultiplexerBanner = "Daskel 3 ";

// A query waits for its answer over kQueryPasses passes. A pass ends at the first read that
// leaves no complete line to examine, so a silent device costs one read time-out a pass, about
// 100 ms in all. Complete lines do not end a pass: it examines every one, until kQueryPassLimit
// has gone by since it began. Unrelated traffic (a receiver that streams its positions) cannot
// use the passes up faster than silence would, and a stream that never answers still ends the
// query, after about a second.
inline constexpr int kQueryPasses = 10;
inline constexpr std::chrono::milliseconds kQueryPassLimit{100};
// Where a query reads the time; tests substitute one that they move on themselves.
using QueryClock = std::function<std::chrono::steady_clock::time_point()>;
// The same text ends every unanswered query, whatever was asked.
inline constexpr std::string_view kQueryTimeoutMessage =
    "Timeout waiting for firmware version response";

// The bytes that end a line as the polls take lines: CR or LF, whichever comes first.
inline constexpr std::string_view kAnyLineEnd = "\r\n";
// No byte ends a line: a read given this goes on until the data pauses.
inline constexpr std::string_view kUntilQuiet = "";

// Received bytes not yet consumed. Bounded: a device that never ends a line cannot grow it past
// kReceiveBufferLimit. Bytes that would overflow it drop everything held; when that cuts a line,
// what follows up to the next line end (CR or LF) is the rest of the cut line and is discarded
// too, so that no fragment is ever taken for a whole line.
class ReceiveBuffer {
  public:
    static constexpr std::size_t kReceiveBufferLimit = 64 * 1024;

    std::string_view bytes() const { return {data_.data(), data_.size()}; }
    bool empty() const { return data_.empty(); }
    std::size_t size() const { return data_.size(); }

    // Appends, dropping as described above when the result would exceed the limit.
    void append(std::string_view more);
    // Removes count bytes from the front.
    void consume(std::size_t count);
    // Empties the buffer: whatever arrives next starts afresh.
    void clear() {
        data_.clear();
        discarding_ = false;
    }

  private:
    std::string data_;
    // Set while the rest of a line cut by an overflow has yet to end.
    bool discarding_ = false;
};

// Command texts, each with its line ending, sent front first.
using CommandQueue = std::deque<std::string>;

// ASCII whitespace as the devices' lines use it: tab, LF, form feed, CR and blank. Vertical tab
// is not whitespace.
bool is_line_whitespace(char byte);
std::string_view trim_line_whitespace(std::string_view text);

// The first complete line of a buffer: its trimmed text, and how many bytes consuming it removes
// (everything through the terminator).
struct Line {
    std::string_view text;
    std::size_t length;
};

// The first line ending in terminator, or nothing while no terminator has arrived.
std::optional<Line> take_line(const ReceiveBuffer& buffer, std::uint8_t terminator);

// One bounded read-all into the buffer. While the buffer holds no complete line (one ended by any
// byte of line_ends) it waits up to the time-out for more; once it holds one it takes what has
// already arrived and returns at once, so a device that sends faster than one line per time-out
// never keeps it reading, and lines never pile up behind a read. The time-out is the normal end
// of the data and is success; any other read error is returned, keeping what was read before it.
platform::Result<void, IoError> read_available(platform::serial::Port& port, ReceiveBuffer& buffer,
                                               std::string_view line_ends = kAnyLineEnd);

// A reply parser's three answers: a value (this is the answer), nothing (not this reply) or the
// error of an answer that does not decode.
template <class T>
using ParseResult = platform::Result<std::optional<T>, SerialError>;

namespace detail {

// Write all of the command, then drain.
platform::Result<void, SerialError> send_command(platform::serial::Port& port,
                                                 std::string_view command);
// One read toward a line ended by the terminator: it waits only while the buffer holds none.
platform::Result<void, SerialError> read_reply(platform::serial::Port& port, ReceiveBuffer& buffer,
                                               std::uint8_t terminator);
SerialError query_timeout();
std::chrono::steady_clock::time_point steady_now();

template <class Parser>
using parser_value_t =
    typename std::invoke_result_t<Parser&, std::string_view>::value_type::value_type;

// The passes of a query after its command has gone out.
template <class Parser>
platform::Result<parser_value_t<Parser>, SerialError> await_reply(platform::serial::Port& port,
                                                                  ReceiveBuffer& buffer,
                                                                  std::uint8_t terminator,
                                                                  Parser& parse,
                                                                  const QueryClock& now) {
    for (int pass = 0; pass < kQueryPasses; ++pass) {
        const auto began = now();
        bool examined = true;
        while (examined && now() - began < kQueryPassLimit) {
            if (auto read = read_reply(port, buffer, terminator); !read) {
                return platform::err(std::move(read).error());
            }
            examined = false;
            while (const std::optional<Line> line = take_line(buffer, terminator)) {
                examined = true;
                auto parsed = parse(line->text);
                if (!parsed) {
                    // The malformed answer stays at the front for whoever reads next.
                    return platform::err(std::move(parsed).error());
                }
                buffer.consume(line->length);
                if (parsed->has_value()) {
                    return std::move(**parsed);
                }
            }
        }
    }
    return platform::err(query_timeout());
}

}  // namespace detail

// Writes the command (with its line ending), then waits for the first line the parser accepts.
// Lines already in the buffer are looked at first; lines the parser does not recognise are thrown
// away. Parser: ParseResult<T>(std::string_view trimmed_line).
template <class Parser>
platform::Result<detail::parser_value_t<Parser>, SerialError> query(
    platform::serial::Port& port, ReceiveBuffer& buffer, std::string_view command,
    std::uint8_t terminator, Parser parse, const QueryClock& now = detail::steady_now) {
    if (auto sent = detail::send_command(port, command); !sent) {
        return platform::err(std::move(sent).error());
    }
    return detail::await_reply(port, buffer, terminator, parse, now);
}

// Identifies a device: discards everything received so far, writes terminator, terminator,
// "v" terminator as three writes, and waits for a line starting with the banner. The version is
// the rest of that line.
platform::Result<std::string, SerialError> query_firmware_version(platform::serial::Port& port,
                                                                  ReceiveBuffer& buffer,
                                                                  std::uint8_t terminator,
                                                                  std::string_view banner);

// Sends the front command of the queue, if any. The command leaves the queue whatever happens.
platform::Result<void, SerialError> send_next_queued_command(platform::serial::Port& port,
                                                             CommandQueue& queue);

}  // namespace orvex_hardware
