#pragma once

// `emit_event`: the emit of the operations the hardware task calls while it holds the state's
// write lock. Their callers cannot act on a failure, so it is printed to standard error and the
// operation goes on. Every other emit is the shell's own (`emit` of the handle or emitter), whose
// error text becomes the caller's error.

#include "events/payloads.hpp"

#include <concepts>
#include <string_view>

namespace scalvue::events {

template <class P>
concept ReportedOnStderr =
    std::same_as<P, DefaultPortChanged> || std::same_as<P, ConnectedPortChanged> ||
    std::same_as<P, AxisStatusChanged> || std::same_as<P, AxisPositionChanged>;

// Writes "Failed to emit <type_name> event: <error>\n" to standard error in one write.
void report_emit_failure(std::string_view type_name, std::string_view error);

// `emitter` is an AppHandle or an Emitter of the shell.
template <ReportedOnStderr P, class Emitter>
void emit_event(const Emitter& emitter, const P& payload) {
    auto emitted = emitter.emit(payload);
    if (!emitted)
        report_emit_failure(P::kTypeName, emitted.error());
}

}  // namespace scalvue::events
