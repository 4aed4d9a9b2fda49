// Names reach their own handler only when they match exactly; the page-supplied keys of each
// command are the ones its bindings send.

#include "command_fixture.hpp"

#include "commands/command_table.hpp"

#include <fmt/core.h>

namespace scalvue::commands::tests {
namespace {

using Dispatch = CommandFixture;

TEST_F(Dispatch, EveryCommandReachesItsOwnHandler) {
    // With nothing managed and no arguments, each handler refuses with a text that names its
    // own command, which the shell's not-found text never does in this form.
    for (const auto& command : kCommands) {
        const std::string name(command.signature.name);
        const auto reply = invoke(name, nlohmann::json::object());
        EXPECT_FALSE(reply.ok);
        EXPECT_NE(reply.json.find(fmt::format("command `{}`", name)), std::string::npos)
            << name << ": " << reply.json;
    }
}

TEST_F(Dispatch, OnlyExactNamesAreKnown) {
    // Managing the app state lets get_axes succeed, so each failure in the loop comes from the
    // name alone.
    manage_app_state();
    EXPECT_TRUE(invoke("get_axes").ok);
    // The variants cover case, surrounding spaces, a hyphen, one character short or long, a
    // plugin-style name, a long unrelated name and a 9-character string whose last byte is NUL.
    // The length-taking constructor keeps that NUL, so it differs from "get_axes".
    for (const std::string& name : std::vector<std::string>{
             "Get_axes", "get_axes ", " get_axes", "get_axe", "GET_AXES", "", "get-axes",
             "update_axis_fractional_mod", "update_axis_fractional_modes", "plugin:event|listen",
             std::string(26, 'a'), std::string("get_axes\0", 9)}) {
        const auto reply = invoke(name);
        EXPECT_FALSE(reply.ok);
        // Each unknown name gets the shell's not-found text for that exact name, wrapped as a
        // rejection.
        EXPECT_EQ(reply.json, rejection(platform::shell::command_not_found_text(name)));
    }
}

TEST(CommandTable, NamesAndKeysAsThePageSendsThem) {
    std::vector<std::string> described;
    for (const auto& command : kCommands) {
        std::string line(command.signature.name);
        for (const auto& parameter : command.signature.parameters) {
            // Only Argument and Channel parameters are listed, because those are the keys the page
            // sends. Parameters of any other kind are left out.
            if (parameter.kind == ParameterKind::Argument ||
                parameter.kind == ParameterKind::Channel) {
                line += " " + std::string(parameter.key);
            }
        }
        described.push_back(line);
    }
    // Vector equality also fixes the order and the count of kCommands: seventeen entries, one per
    // line.
    EXPECT_EQ(described, (std::vector<std::string>{
                             "poll_available_ports onRefresh onError",
                             "stop_task id",
                             "get_axes",
                             "update_axis_name axisIndex name",
                             "update_axis_units axisIndex units",
                             "update_axis_precision axisIndex precision",
                             "update_axis_fractional_mode axisIndex fractionalMode",
                             "update_axis_linear_config axisIndex linearConfig",
                             "update_axis_axial_config axisIndex axialConfig",
                             "get_default_port",
                             "get_connected_port",
                             "connect_to_port port",
                             "disconnect_from_port",
                             "datum_axis axisIndex",
                             "autoconfigure_device",
                             "get_number_axes_shown",
                             "update_number_axes_shown numberAxesShown",
                         }));
}

}  // namespace
}  // namespace scalvue::commands::tests
