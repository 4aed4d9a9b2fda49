/*
 * Turns an exception that escapes a command task into a rejection, so the page's call is still
 * answered.
 */
#include "commands/frame.hpp"

namespace scalvue::commands::frame_detail {

void settle_failure(const platform::shell::Responder& responder, std::string_view command,
                    std::exception_ptr error) {
    try {
        // Rethrowing recovers the exception's type. A `std::exception` gives "Command <name>
        // failed: <what>", and anything else gives "Command <name> failed".
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& failure) {
        responder.reject(fmt::format("Command {} failed: {}", command, failure.what()));
    } catch (...) {
        responder.reject(fmt::format("Command {} failed", command));
    }
}

}  // namespace scalvue::commands::frame_detail
