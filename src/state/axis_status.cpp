/*
 * Builds the debug text of an `AxisStatus` by visiting its variant with `DebugForm`, which has one
 * overload for each alternative and prints the flags with fmt.
 */
#include "state/axis_status.hpp"

#include <fmt/format.h>

namespace scalvue::state {

namespace {

struct DebugForm {
    std::string operator()(const AxisStatus::None&) const { return "None"; }
    std::string operator()(const AxisStatus::Connected& s) const {
        // The doubled braces are fmt escapes that print a literal `{` and `}`.
        return fmt::format("Connected {{ connected: {} }}", s.connected);
    }
    std::string operator()(const AxisStatus::Detailed& s) const {
        return fmt::format("Detailed {{ connected: {}, faulted: {}, low_battery: {} }}",
                           s.connected, s.faulted, s.low_battery);
    }
};

}  // namespace

std::string debug_form(const AxisStatus& status) {
    return std::visit(DebugForm{}, status.value);
}

}  // namespace scalvue::state
