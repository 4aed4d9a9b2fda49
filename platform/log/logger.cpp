/*
 * Turns a record into one text line and writes it to the configured descriptor. Logger::format
 * reads the configured clock, then appends the timestamp, level, span chain from root to
 * innermost, message and fields through LineWriter, which wraps styled parts in ANSI SGR escapes
 * only when colour is on. Logger::write drops records below kMaxVerbosity, formats outside the
 * lock, and holds write_mutex_ only while write_all sends the bytes.
 */
#include "platform/log/log.hpp"

#include <fmt/format.h>

#include <unistd.h>
#include <cerrno>

namespace platform::log {

namespace {

// Every styled part ends with kReset, so a style never carries into the next part.
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kDim = "\x1b[2m";
constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kItalic = "\x1b[3m";

// Each name is padded to five characters so that " INFO" lines up with "ERROR".
std::string_view level_text(Level level) {
    switch (level) {
        case Level::Trace:
            return "TRACE";
        case Level::Debug:
            return "DEBUG";
        case Level::Info:
            return " INFO";
        case Level::Warn:
            return " WARN";
        case Level::Error:
            return "ERROR";
    }
    // Reached only for a value outside the enumerators.
    return "ERROR";
}

std::string_view level_color(Level level) {
    switch (level) {
        case Level::Trace:
            return "\x1b[35m";
        case Level::Debug:
            return "\x1b[34m";
        case Level::Info:
            return "\x1b[32m";
        case Level::Warn:
            return "\x1b[33m";
        case Level::Error:
            return "\x1b[31m";
    }
    return "\x1b[31m";
}

class LineWriter {
  public:
    explicit LineWriter(bool color) : color_(color) {}

    // With colour off, the text is appended alone, which gives the plain form the tests expect.
    void styled(std::string_view style, std::string_view text) {
        if (color_) {
            line_ += style;
            line_ += text;
            line_ += kReset;
        } else {
            line_ += text;
        }
    }

    void plain(std::string_view text) { line_ += text; }

    // space_before_first is false inside span braces and after an empty message, so "INFO ok=true"
    // has no doubled space. Only the name is styled; the '=' and the value stay plain.
    void fields(const std::vector<Field>& fields, bool space_before_first) {
        bool space = space_before_first;
        for (const auto& field : fields) {
            if (space) {
                line_ += ' ';
            }
            space = true;
            styled(kItalic, field.name);
            line_ += '=';
            line_ += field.quoted ? quote(field.value) : field.value;
        }
    }

    // Recurses into the parent before writing this node, so the chain prints from root outward,
    // e.g. command{id=1}:step:, and each span ends with a dim colon.
    void spans(const Span::Node* node) {
        if (node == nullptr) {
            return;
        }
        spans(node->parent.get());
        styled(kBold, node->name);
        // Braces appear only when the span has fields, so a span without fields prints as
        // connect:.
        if (!node->fields.empty()) {
            styled(kBold, "{");
            fields(node->fields, false);
            styled(kBold, "}");
        }
        styled(kDim, ":");
    }

    std::string take() { return std::move(line_); }

  private:
    bool color_;
    std::string line_;
};

// Loops because write may accept fewer bytes than asked. It retries on EINTR, and any other error
// ends the loop and drops the rest of the line.
void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;  // No output to write to: the record is dropped, the program goes on.
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

std::string format_timestamp(std::optional<Time> time) {
    using namespace std::chrono;
    if (!time) {
        return "<unknown time>";
    }
    const auto micros = *time;
    // floor, not truncation, so a time before 1970 still gets a non-negative time of day, e.g.
    // 1969-12-31T23:00:00.000500Z.
    const auto day = floor<days>(micros);
    const year_month_day date{day};
    const hh_mm_ss clock{micros - day};
    const int year = static_cast<int>(date.year());
    // Years above 9999 get a '+', e.g. +10000; others are zero-padded to four digits, so 812
    // becomes 0812.
    const std::string year_text = year > 9999 ? fmt::format("+{}", year)
                                  : year < 0  ? fmt::format("-{:04}", -year)
                                              : fmt::format("{:04}", year);
    // With microsecond ticks, subseconds is a count of microseconds, padded to six digits.
    return fmt::format("{}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", year_text,
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       clock.hours().count(), clock.minutes().count(), clock.seconds().count(),
                       clock.subseconds().count());
}

Logger::Logger(Config config) : config_(std::move(config)) {}

std::string Logger::format(Level level, const Span::Node* context, std::string_view message,
                           const std::vector<Field>& fields) const {
    LineWriter line(config_.color);
    // An empty std::function clock gives <unknown time> instead of throwing bad_function_call.
    line.styled(kDim, format_timestamp(config_.clock ? config_.clock() : std::nullopt));
    line.plain(" ");
    line.styled(level_color(level), level_text(level));
    line.plain(" ");
    // Without a context, neither the span text nor its trailing space is written.
    if (context != nullptr) {
        line.spans(context);
        line.plain(" ");
    }
    line.plain(message);
    line.fields(fields, !message.empty());
    line.plain("\n");
    return line.take();
}

void Logger::write(Level level, const Span::Node* context, std::string_view message,
                   const std::vector<Field>& fields) const {
    // Level runs from Trace to Error, so with kMaxVerbosity at Info, Trace and Debug records are
    // dropped; format itself filters nothing.
    if (level < kMaxVerbosity) {
        return;
    }
    // Formatting before locking keeps the lock held only for the write, so other threads' lines do
    // not wait on formatting.
    const std::string line = format(level, context, message, fields);
    std::lock_guard lock(write_mutex_);
    write_all(config_.fd, line);
}

}  // namespace platform::log
