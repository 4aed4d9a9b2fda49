/*
 * Routes a shell invocation to the command-table entry with the same name, using a linear scan in
 * which the first match wins.
 */
#include "commands/dispatch.hpp"

#include "commands/command_table.hpp"

#include <utility>

namespace scalvue::commands {

bool dispatch_command(platform::shell::Invocation invocation) {
    for (const auto& command : kCommands) {
        if (command.signature.name == invocation.command) {
            command.handle(std::move(invocation));
            return true;
        }
    }
    return false;
}

}  // namespace scalvue::commands
