/*
 * Builds fields, routes records made outside any span through dispatch to the single installed
 * Logger, and installs that logger. Until install succeeds, dispatch finds a null pointer and each
 * record is silently dropped. Level filtering is left to Logger::write, so dispatch forwards every
 * level.
 */
#include "platform/log/log.hpp"
#include "platform/core/float_format.hpp"
#include "platform/core/utf8.hpp"
#include "platform/log/dispatch.hpp"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <memory>

namespace platform::log {

namespace {

// Set once and never freed: records may still be made by detached threads while the process
// leaves with _exit.
std::atomic<const Logger*> installed{nullptr};

}  // namespace

// Marked quoted, so the logger escapes the value with quote at format time.
Field text(std::string name, std::string_view value) {
    return Field{std::move(name), std::string(value), true};
}

Field debug(std::string name, std::string value) {
    return Field{std::move(name), std::move(value), false};
}

// A bool is shown unquoted as true or false, e.g. ok=true.
Field number(std::string name, bool value) {
    return Field{std::move(name), value ? "true" : "false", false};
}

// Uses the Debug style, e.g. 12.5 gives 12.5 and 90 gives 90.0.
Field number(std::string name, double value) {
    return Field{std::move(name), platform::format_shortest(value, platform::FloatStyle::Debug),
                 false};
}

void dispatch(Level level, const Span::Node* context, std::string_view message,
              const std::vector<Field>& fields) {
    // Acquire pairs with the acq_rel exchange in install, so any thread that sees the pointer also
    // sees the fully built logger.
    if (const Logger* logger = installed.load(std::memory_order_acquire)) {
        logger->write(level, context, message, fields);
    }
}

void record(Level level, std::string_view message, std::vector<Field> fields) {
    // A null context means the line has no span part.
    dispatch(level, nullptr, message, fields);
}
void trace(std::string_view message, std::vector<Field> fields) {
    record(Level::Trace, message, std::move(fields));
}
void debug(std::string_view message, std::vector<Field> fields) {
    record(Level::Debug, message, std::move(fields));
}
void info(std::string_view message, std::vector<Field> fields) {
    record(Level::Info, message, std::move(fields));
}
void warn(std::string_view message, std::vector<Field> fields) {
    record(Level::Warn, message, std::move(fields));
}
void error(std::string_view message, std::vector<Field> fields) {
    record(Level::Error, message, std::move(fields));
}

// Null or empty gives colour; "1" and "0" both turn it off.
bool color_from_no_color(const char* no_color) {
    if (no_color == nullptr || *no_color == '\0') {
        return true;
    }
    // A value that is not valid Unicode cannot be read as text, so it does not count as set.
    return !platform::is_valid_utf8(no_color);
}

Config Config::from_environment() {
    Config config;
    // Only colour is read from the environment; fd and clock keep their defaults.
    config.color = color_from_no_color(std::getenv("NO_COLOR"));
    return config;
}

platform::Result<void, std::string> install(const Config& config) {
    auto logger = std::make_unique<const Logger>(config);
    const Logger* expected = nullptr;
    // Only the first caller swaps out the null pointer; a later caller's logger is freed by the
    // unique_ptr on return.
    if (!installed.compare_exchange_strong(expected, logger.get(), std::memory_order_acq_rel)) {
        return platform::err(std::string("a global logger has already been installed"));
    }
    // Released only after winning the exchange, so the installed logger is never freed.
    logger.release();
    // With SIGPIPE ignored, writing to a closed pipe fails with an error instead of ending the
    // process, and the logger drops that record.
    std::signal(SIGPIPE, SIG_IGN);
    return {};
}

}  // namespace platform::log
