#pragma once

// The structured line logger. One line per record on standard output:
//   <RFC 3339 UTC time> <level> <span>{<fields>}:<span>: <message> <name>=<value> ...
// Spans are plain values that a coroutine carries with it (they hold their parent), so a task
// that resumes on another thread keeps its context; there is no thread-local span stack.

#include "platform/core/quote.hpp"
#include "platform/core/result.hpp"

#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::log {

using platform::quote;

enum class Level { Trace, Debug, Info, Warn, Error };

// Records and spans below this level are discarded.
inline constexpr Level kMaxVerbosity = Level::Info;

struct Field {
    std::string name;
    std::string value;
    // Text values are shown quoted and escaped; the others as they are.
    bool quoted;
    friend bool operator==(const Field&, const Field&) = default;
};

Field text(std::string name, std::string_view value);
// `value` is already in its debug form.
Field debug(std::string name, std::string value);
Field number(std::string name, bool value);
Field number(std::string name, double value);
template <std::integral T>
Field number(std::string name, T value) {
    return Field{std::move(name), std::to_string(value), false};
}

class Span {
  public:
    // A root span. A span below INFO is discarded: it adds nothing to the context.
    Span(std::string name, std::vector<Field> fields = {}, Level level = Level::Info);

    Span child(std::string name, std::vector<Field> fields = {}, Level level = Level::Info) const;

    void record(Level level, std::string_view message, std::vector<Field> fields = {}) const;
    void trace(std::string_view message, std::vector<Field> fields = {}) const;
    void debug(std::string_view message, std::vector<Field> fields = {}) const;
    void info(std::string_view message, std::vector<Field> fields = {}) const;
    void warn(std::string_view message, std::vector<Field> fields = {}) const;
    void error(std::string_view message, std::vector<Field> fields = {}) const;

    struct Node {
        std::string name;
        std::vector<Field> fields;
        std::shared_ptr<const Node> parent;
    };
    // The innermost recorded span, or null when no span is recorded.
    const std::shared_ptr<const Node>& context() const { return node_; }

  private:
    Span() = default;
    std::shared_ptr<const Node> node_;
};

// Records outside any span.
void record(Level level, std::string_view message, std::vector<Field> fields = {});
void trace(std::string_view message, std::vector<Field> fields = {});
void debug(std::string_view message, std::vector<Field> fields = {});
void info(std::string_view message, std::vector<Field> fields = {});
void warn(std::string_view message, std::vector<Field> fields = {});
void error(std::string_view message, std::vector<Field> fields = {});

// Microsecond ticks, which reach far past the years that nanosecond system_clock ticks can hold.
using Time = std::chrono::sys_time<std::chrono::microseconds>;
using Clock = std::function<std::optional<Time>()>;

struct Config {
    bool color = true;
    // Where the lines go; written with one write(2) per line.
    int fd = 1;
    // nullopt stands for a clock that cannot be read.
    Clock clock = [] {
        return std::optional(
            std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now()));
    };

    // Colour unless NO_COLOR holds a non-empty value.
    static Config from_environment();
};

// Colour is on unless `no_color` (the NO_COLOR value, null when unset) is non-empty valid UTF-8.
bool color_from_no_color(const char* no_color);

// "2024-05-06T07:08:09.123456Z"; years above 9999 get a leading '+'; nullopt gives
// "<unknown time>".
std::string format_timestamp(std::optional<Time> time);

// Formats and writes lines to one file descriptor. install() makes one the process-wide logger;
// tests can use their own.
class Logger {
  public:
    explicit Logger(Config config);

    // The full line, ending in '\n'.
    std::string format(Level level, const Span::Node* context, std::string_view message,
                       const std::vector<Field>& fields) const;
    // Writes the record if its level is INFO or above. A failed write is ignored.
    void write(Level level, const Span::Node* context, std::string_view message,
               const std::vector<Field>& fields) const;

  private:
    Config config_;
    // Keeps a line that needs more than one write(2) (a pipe takes at most 64 KiB at once) from
    // being split by another thread's line.
    mutable std::mutex write_mutex_;
};

// Makes a logger with `config` the process-wide one and ignores SIGPIPE, so that a closed
// standard output cannot kill the process. Fails if a logger is already installed.
platform::Result<void, std::string> install(const Config& config);

}  // namespace platform::log
