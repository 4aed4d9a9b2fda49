#include "platform/shell/invocation.hpp"

#include <fmt/core.h>

#include <exception>

namespace platform::shell {

namespace detail {

struct ResponderAccess {
    static Responder share(const Responder& responder) { return Responder(responder.settlement_); }
};

}  // namespace detail

void dispatch_invocation(const InvokeHandler& handler, Invocation invocation) {
    // Holding a second reference keeps the call open when the handler drops it, so the shell can
    // still give the page its answer.
    const Responder fallback = detail::ResponderAccess::share(invocation.responder);
    const std::string command = invocation.command;
    try {
        if (handler && handler(std::move(invocation))) {
            return;
        }
        fallback.reject(command_not_found_text(command));
    } catch (const std::exception& error) {
        fallback.reject(fmt::format("Command {} failed: {}", command, error.what()));
    } catch (...) {
        fallback.reject(fmt::format("Command {} failed", command));
    }
}

std::string command_not_found_text(std::string_view command) {
    return fmt::format("Command {} not found", command);
}

std::string state_not_managed_text(std::string_view key, std::string_view command) {
    return fmt::format(
        "State `{}` of command `{}` is not managed; it must be registered before the command "
        "is used",
        key, command);
}

}  // namespace platform::shell
