/*
 * Spans form a chain of shared, immutable nodes, each pointing at its parent, so copying a Span
 * shares its chain and a task can carry it across threads. A span below kMaxVerbosity makes no
 * node, and records pass the innermost recorded node to dispatch.
 */
#include "platform/log/dispatch.hpp"
#include "platform/log/log.hpp"

namespace platform::log {

namespace {

bool recorded(Level level) {
    return level >= kMaxVerbosity;
}

}  // namespace

// A root below the threshold leaves node_ null, so records made through it have no span part.
Span::Span(std::string name, std::vector<Field> fields, Level level) {
    if (recorded(level)) {
        node_ = std::make_shared<const Node>(Node{std::move(name), std::move(fields), nullptr});
    }
}

// A recorded child gets a new node whose parent is this span's node, which the child's shared_ptr
// keeps alive after this span is gone.
Span Span::child(std::string name, std::vector<Field> fields, Level level) const {
    Span span;
    // A discarded span is transparent: its children hang on to the nearest recorded ancestor.
    span.node_ = recorded(level)
                     ? std::make_shared<const Node>(Node{std::move(name), std::move(fields), node_})
                     : node_;
    return span;
}

void Span::record(Level level, std::string_view message, std::vector<Field> fields) const {
    // Only a raw pointer is passed on; this span's node_ keeps the chain alive for the whole call.
    dispatch(level, node_.get(), message, fields);
}

void Span::trace(std::string_view message, std::vector<Field> fields) const {
    record(Level::Trace, message, std::move(fields));
}
void Span::debug(std::string_view message, std::vector<Field> fields) const {
    record(Level::Debug, message, std::move(fields));
}
void Span::info(std::string_view message, std::vector<Field> fields) const {
    record(Level::Info, message, std::move(fields));
}
void Span::warn(std::string_view message, std::vector<Field> fields) const {
    record(Level::Warn, message, std::move(fields));
}
void Span::error(std::string_view message, std::vector<Field> fields) const {
    record(Level::Error, message, std::move(fields));
}

}  // namespace platform::log
