#pragma once

// One call from the page, and the hook through which the shell hands calls to the application.

#include "platform/shell/app_handle.hpp"
#include "platform/shell/responder.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace platform::shell {

struct Invocation {
    std::string command;
    nlohmann::json args;
    Responder responder;
    AppHandle app;
};

// The application's dispatcher: takes the call and returns true when it handles it (it then
// owns the reply), false when it does not know the command (it drops the call unanswered).
using InvokeHandler = std::function<bool(Invocation)>;

// Hands `invocation` to `handler`, and rejects the call with the not-found text when the
// handler does not take it. Never throws: a handler that throws rejects the call.
void dispatch_invocation(const InvokeHandler& handler, Invocation invocation);

// "Command <name> not found".
std::string command_not_found_text(std::string_view command);

// The rejection of a command whose managed state (parameter `key`) is not registered yet.
std::string state_not_managed_text(std::string_view key, std::string_view command);

}  // namespace platform::shell
