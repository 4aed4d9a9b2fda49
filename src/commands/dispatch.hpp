#pragma once

#include "platform/shell/invocation.hpp"

namespace scalvue::commands {

// The application's invoke handler. A command name that is exactly one in the command table (case,
// blanks and all) starts that command's task and returns true at once; the task answers the
// call. Any other name returns false with the call unanswered, and the shell rejects it with
// "Command <name> not found".
bool dispatch_command(platform::shell::Invocation invocation);

}  // namespace scalvue::commands
