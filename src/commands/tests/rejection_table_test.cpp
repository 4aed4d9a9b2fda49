// Every malformed invocation, through the dispatcher: the exact rejection text, no event, and
// nothing changed. Parameters are examined in declaration order, so the first bad one is the one
// reported, and a managed state declared before an argument is reported before it.

#include "command_fixture.hpp"

#include "hardware_fixture.hpp"
#include "platform/shell/invocation.hpp"

#include <fmt/core.h>

#include <cmath>
#include <limits>

namespace scalvue::commands::tests {
namespace {

// Which states a row registers before the call: All registers tasks, app state and hardware;
// TasksOnly registers tasks only; None registers nothing, so a row can show whether a bad argument
// or a missing state is reported first.
enum class Managed { All, TasksOnly, None };

// One row of the rejection table; args is parsed only inside the test, so text that is not valid
// JSON would throw there rather than give a rejection.
struct RejectionCase {
    std::string label;
    std::string command;
    std::string args;  // JSON text
    // The exact text the rejection reply must carry, built with the helpers below so the prefixes
    // match the dispatcher's wording.
    std::string expected;
    // Defaults to All, so most rows test argument errors with every state present and only the
    // precedence rows lower it.
    Managed managed = Managed::All;
};

// Builds the prefix the dispatcher puts on each argument error, e.g. invalid("id", "stop_task",
// "m") gives "invalid args `id` for command `stop_task`: m".
std::string invalid(std::string_view key, std::string_view command, std::string_view message) {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command, message);
}

// The message repeats the command and key without backticks, so missing("id", "stop_task") gives
// "invalid args `id` for command `stop_task`: command stop_task missing required key id".
std::string missing(std::string_view key, std::string_view command) {
    return invalid(key, command, fmt::format("command {} missing required key {}", command, key));
}

// Takes the text from the shell itself, so these rows follow whatever wording
// state_not_managed_text produces.
std::string not_managed(std::string_view key, std::string_view command) {
    return platform::shell::state_not_managed_text(key, command);
}

// Lets gtest print a failing parameter by its label instead of its raw bytes.
std::ostream& operator<<(std::ostream& out, const RejectionCase& c) {
    return out << c.label;
}

// Built on HardwareFixture because rows with Managed::All call manage_hardware.
class RejectionTable : public HardwareFixture,
                       public ::testing::WithParamInterface<RejectionCase> {};

// For each row: register the states its Managed level asks for, snapshot the app state if it is
// registered, invoke, then require a failed reply with exactly the expected rejection, no event,
// no channel message and unchanged axes.
TEST_P(RejectionTable, RejectsWithTheTextAndChangesNothing) {
    const auto& c = GetParam();
    // Stays null unless app state is registered, which turns off the before and after comparison.
    std::shared_ptr<state::SharedAppState> shared;
    // Tasks are registered for both All and TasksOnly; only None leaves them out, which is what
    // lets "tasks_before_id" report tasks ahead of the bad id.
    if (c.managed != Managed::None)
        manage_tasks();
    if (c.managed == Managed::All) {
        shared = manage_app_state();
        manage_hardware();
    }
    // Taken before the call, so a write the command made before failing would show as a
    // difference.
    const auto before = shared ? std::optional(snapshot(*shared)) : std::nullopt;

    // Non-object arguments such as "null", "[0]" and "\"0\"" are passed as parsed; the rows show
    // each is reported as its first key missing.
    const auto reply = invoke(c.command, nlohmann::json::parse(c.args));

    EXPECT_FALSE(reply.ok);
    // rejection() wraps the expected text in the reply's JSON form, so the whole reply is
    // compared, not just a substring.
    EXPECT_EQ(reply.json, rejection(c.expected));
    EXPECT_TRUE(page->events().empty());
    // Checked as well as events because poll_available_ports rows carry channel arguments.
    EXPECT_TRUE(page->channel_messages().empty());
    if (shared) {
        const auto after = snapshot(*shared);
        // Only the axes and the number of axes shown are compared, which are the parts of the
        // state these commands write.
        EXPECT_EQ(after.axes, before->axes);
        EXPECT_EQ(after.number_axes_shown, before->number_axes_shown);
    }
}

// 2^64, one past the largest unsigned 64-bit value; it no longer fits an integer when parsed,
// which is why the expected text reports it as floating point `1.8446744073709552e19`.
const char* const kTwoToThe64 = "18446744073709551616";

// Within each group the expected text shows which parameter is checked first: "second_key_missing"
// names name only because axisIndex is present, and "snake_case_key" shows axis_index does not
// stand in for axisIndex. The last group lowers Managed to show an argument declared before a
// state is reported first, and a state before a later argument. The label is the generated test
// name, so labels must be unique and valid gtest names.
INSTANTIATE_TEST_SUITE_P(
    Commands, RejectionTable,
    ::testing::Values(
        // Missing keys: the first parameter in declaration order is the one named.
        RejectionCase{"empty_object", "update_axis_name", "{}",
                      missing("axisIndex", "update_axis_name")},
        RejectionCase{"second_key_missing", "update_axis_name", R"({"axisIndex": 2})",
                      missing("name", "update_axis_name")},
        RejectionCase{"snake_case_key", "update_axis_name", R"({"axis_index": 2, "name": "X"})",
                      missing("axisIndex", "update_axis_name")},
        RejectionCase{"args_array", "datum_axis", "[0]", missing("axisIndex", "datum_axis")},
        RejectionCase{"args_string", "datum_axis", R"("0")", missing("axisIndex", "datum_axis")},
        RejectionCase{"args_null", "update_number_axes_shown", "null",
                      missing("numberAxesShown", "update_number_axes_shown")},
        RejectionCase{"missing_id", "stop_task", "{}", missing("id", "stop_task")},
        RejectionCase{"missing_port", "connect_to_port", "{}", missing("port", "connect_to_port")},
        RejectionCase{"missing_error_channel", "poll_available_ports",
                      R"({"onRefresh": "__CHANNEL__:1"})",
                      missing("onError", "poll_available_ports")},
        // Integers: a non-negative JSON integer within range, nothing else.
        RejectionCase{"fraction", "datum_axis", R"({"axisIndex": 1.5})",
                      invalid("axisIndex", "datum_axis",
                              "invalid type: floating point `1.5`, expected usize")},
        RejectionCase{"integral_float", "datum_axis", R"({"axisIndex": 1.0})",
                      invalid("axisIndex", "datum_axis",
                              "invalid type: floating point `1.0`, expected usize")},
        RejectionCase{
            "negative", "datum_axis", R"({"axisIndex": -1})",
            invalid("axisIndex", "datum_axis", "invalid value: integer `-1`, expected usize")},
        RejectionCase{
            "numeric_text", "datum_axis", R"({"axisIndex": "1"})",
            invalid("axisIndex", "datum_axis", R"(invalid type: string "1", expected usize)")},
        RejectionCase{
            "null_index", "update_axis_name", R"({"axisIndex": null, "name": "X"})",
            invalid("axisIndex", "update_axis_name", "invalid type: null, expected usize")},
        RejectionCase{
            "boolean_index", "datum_axis", R"({"axisIndex": true})",
            invalid("axisIndex", "datum_axis", "invalid type: boolean `true`, expected usize")},
        RejectionCase{
            "beyond_64_bits", "datum_axis", fmt::format(R"({{"axisIndex": {}}})", kTwoToThe64),
            invalid("axisIndex", "datum_axis",
                    "invalid type: floating point `1.8446744073709552e19`, expected usize")},
        RejectionCase{"axes_shown_256", "update_number_axes_shown", R"({"numberAxesShown": 256})",
                      invalid("numberAxesShown", "update_number_axes_shown",
                              "invalid value: integer `256`, expected u8")},
        RejectionCase{"axes_shown_negative", "update_number_axes_shown",
                      R"({"numberAxesShown": -1})",
                      invalid("numberAxesShown", "update_number_axes_shown",
                              "invalid value: integer `-1`, expected u8")},
        RejectionCase{"task_id_negative", "stop_task", R"({"id": -1})",
                      invalid("id", "stop_task", "invalid value: integer `-1`, expected u32")},
        RejectionCase{
            "task_id_beyond_32_bits", "stop_task", R"({"id": 4294967296})",
            invalid("id", "stop_task", "invalid value: integer `4294967296`, expected u32")},
        // Texts, enumerations and configurations.
        RejectionCase{
            "name_number", "update_axis_name", R"({"axisIndex": 0, "name": 5})",
            invalid("name", "update_axis_name", "invalid type: integer `5`, expected a string")},
        RejectionCase{"port_null", "connect_to_port", R"({"port": null})",
                      invalid("port", "connect_to_port", "invalid type: null, expected a string")},
        RejectionCase{"unknown_units", "update_axis_units",
                      R"({"axisIndex": 0, "units": "metres"})",
                      invalid("units", "update_axis_units",
                              "unknown variant `metres`, expected one of `in`, `ft`, `mm`, "
                              "`degrees`")},
        RejectionCase{"units_upper_case", "update_axis_units", R"({"axisIndex": 0, "units": "MM"})",
                      invalid("units", "update_axis_units",
                              "unknown variant `MM`, expected one of `in`, `ft`, `mm`, "
                              "`degrees`")},
        RejectionCase{"unknown_precision", "update_axis_precision",
                      R"({"axisIndex": 0, "precision": "4dp"})",
                      invalid("precision", "update_axis_precision",
                              "unknown variant `4dp`, expected one of `1dp`, `2dp`, `3dp`")},
        RejectionCase{"unknown_fractional_mode", "update_axis_fractional_mode",
                      R"({"axisIndex": 0, "fractionalMode": "8ths"})",
                      invalid("fractionalMode", "update_axis_fractional_mode",
                              "unknown variant `8ths`, expected one of `decimal`, `16ths`, "
                              "`16ths_simplified`, `32nds`, `64ths`")},
        RejectionCase{"config_of_3", "update_axis_linear_config",
                      R"({"axisIndex": 0, "linearConfig": [0, 90, 1]})",
                      invalid("linearConfig", "update_axis_linear_config",
                              "invalid length 3, expected struct LinearAxisConfiguration with 4 "
                              "elements")},
        RejectionCase{"config_of_5", "update_axis_axial_config",
                      R"({"axisIndex": 0, "axialConfig": [0, 90, 1, null, 5]})",
                      invalid("axialConfig", "update_axis_axial_config",
                              "invalid length 5, expected fewer elements in array")},
        RejectionCase{
            "config_without_scale", "update_axis_linear_config",
            R"({"axisIndex": 0, "linearConfig": {"offset": 1.5, "datumPreset": 0}})",
            invalid("linearConfig", "update_axis_linear_config", "missing field `scale`")},
        RejectionCase{
            "config_text", "update_axis_axial_config", R"({"axisIndex": 0, "axialConfig": "x"})",
            invalid("axialConfig", "update_axis_axial_config",
                    R"(invalid type: string "x", expected struct LinearAxisConfiguration)")},
        // Channels.
        RejectionCase{"bare_channel_number", "poll_available_ports",
                      R"({"onRefresh": "12", "onError": "__CHANNEL__:2"})",
                      "invalid channel value `12`, expected a string in the "
                      "`__CHANNEL__:ID` format"},
        RejectionCase{"channel_number", "poll_available_ports",
                      R"({"onRefresh": "__CHANNEL__:1", "onError": 2})",
                      invalid("onError", "poll_available_ports",
                              "invalid type: integer `2`, expected a string")},
        // Precedence of an argument error over a missing state, by declaration order.
        RejectionCase{
            "bad_index_before_state", "update_axis_name", R"({"axisIndex": -1, "name": "X"})",
            invalid("axisIndex", "update_axis_name", "invalid value: integer `-1`, expected usize"),
            Managed::None},
        RejectionCase{"state_after_arguments", "update_axis_name",
                      R"({"axisIndex": 0, "name": "X"})", not_managed("state", "update_axis_name"),
                      Managed::None},
        RejectionCase{"axes_shown_before_state", "update_number_axes_shown",
                      R"({"numberAxesShown": 300})",
                      invalid("numberAxesShown", "update_number_axes_shown",
                              "invalid value: integer `300`, expected u8"),
                      Managed::None},
        RejectionCase{"datum_state", "datum_axis", R"({"axisIndex": 9})",
                      not_managed("state", "datum_axis"), Managed::None},
        RejectionCase{"getter_state", "get_axes", "{}", not_managed("state", "get_axes"),
                      Managed::TasksOnly},
        RejectionCase{
            "port_before_hardware", "connect_to_port", R"({"port": 7})",
            invalid("port", "connect_to_port", "invalid type: integer `7`, expected a string"),
            Managed::TasksOnly},
        RejectionCase{"hardware_after_port", "connect_to_port", R"({"port": "/dev/ttyUSB0"})",
                      not_managed("hardware", "connect_to_port"), Managed::TasksOnly},
        RejectionCase{"hardware_only", "autoconfigure_device", "{}",
                      not_managed("hardware", "autoconfigure_device"), Managed::TasksOnly},
        RejectionCase{"hardware_before_channels", "poll_available_ports", R"({"onRefresh": 1})",
                      not_managed("hardware", "poll_available_ports"), Managed::TasksOnly},
        RejectionCase{"tasks_before_id", "stop_task", R"({"id": -1})",
                      not_managed("tasks", "stop_task"), Managed::None}),
    [](const auto& test_info) { return test_info.param.label; });

using UnusualPayloads = HardwareFixture;

// A binary JSON value reaches the command as a bytes payload; commands reading keys reject it at
// their first declared argument, axisIndex or onRefresh, while get_axes still resolves with it.
TEST_F(UnusualPayloads, BytesAreRefusedAtTheFirstPayloadArgument) {
    // All three states are registered, so the payload is the only thing that can be rejected.
    manage_tasks();
    manage_app_state();
    manage_hardware();
    const auto bytes = nlohmann::json::binary({1, 2, 3});
    EXPECT_EQ(invoke("update_axis_name", bytes).json,
              rejection(invalid("axisIndex", "update_axis_name",
                                "command update_axis_name expected a value for key axisIndex but "
                                "the IPC call used a bytes payload")));
    EXPECT_EQ(invoke("poll_available_ports", bytes).json,
              rejection(invalid("onRefresh", "poll_available_ports",
                                "command poll_available_ports expected a value for key onRefresh "
                                "but the IPC call used a bytes payload")));
    // Even this successful call must leave the page without events.
    EXPECT_TRUE(invoke("get_axes", bytes).ok);
    EXPECT_TRUE(page->events().empty());
}

// JSON text cannot carry them, but a value built in memory can.
TEST_F(UnusualPayloads, NonFiniteNumbersAreRefused) {
    manage_app_state();
    // The expected texts render infinity as `inf` and NaN as `NaN`; any non-integral float is
    // refused whatever the integer width, usize or u8.
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(invoke("datum_axis", {{"axisIndex", infinity}}).json,
              rejection(invalid("axisIndex", "datum_axis",
                                "invalid type: floating point `inf`, expected usize")));
    EXPECT_EQ(invoke("update_number_axes_shown", {{"numberAxesShown", std::nan("")}}).json,
              rejection(invalid("numberAxesShown", "update_number_axes_shown",
                                "invalid type: floating point `NaN`, expected u8")));
    // For an element of a configuration only the failure is required, not its text.
    EXPECT_FALSE(invoke("update_axis_linear_config",
                        {{"axisIndex", 0}, {"linearConfig", {0, infinity, 1, nullptr}}})
                     .ok);
    EXPECT_TRUE(page->events().empty());
}

// Keys that no parameter names are ignored; a configuration of four elements, the enumeration's
// one-key object form and the empty name are accepted.
struct AcceptedCase {
    std::string label;
    std::string command;
    std::string args;
    // The exact JSON text of the single event expected, compact and in the payload's key order.
    std::string event;
};

std::ostream& operator<<(std::ostream& out, const AcceptedCase& c) {
    return out << c.label;
}

// Uses CommandFixture rather than HardwareFixture, since these commands are called with only app
// state registered.
class AcceptedTable : public CommandFixture, public ::testing::WithParamInterface<AcceptedCase> {};

// Each row must resolve with the JSON text null and emit exactly one event whose JSON equals the
// row's event text.
TEST_P(AcceptedTable, ResolvesWithNullAndEmitsItsEvent) {
    const auto& c = GetParam();
    manage_app_state();
    const auto reply = invoke(c.command, nlohmann::json::parse(c.args));
    // Streams the reply on failure, so the rejection text shows in the test output.
    EXPECT_TRUE(reply.ok) << reply.json;
    EXPECT_EQ(reply.json, "null");
    // ASSERT ends the test before events()[0] is read when the count is wrong.
    ASSERT_EQ(page->events().size(), 1u);
    EXPECT_EQ(page->events()[0].json, c.event);
}

// The expected events show argument keys in camelCase but event keys in snake_case, configuration
// numbers written as floats (0 becomes 0.0), the "unit" key of the object form dropped, and the
// object form {"in": null} written as "in".
INSTANTIATE_TEST_SUITE_P(
    Commands, AcceptedTable,
    ::testing::Values(
        AcceptedCase{"extra_keys", "update_axis_name",
                     R"({"axisIndex": 2, "name": "X", "axis_index": 5, "extra": [1]})",
                     R"({"axis":2,"name":"X"})"},
        AcceptedCase{"empty_name", "update_axis_name", R"({"axisIndex": 7, "name": ""})",
                     R"({"axis":7,"name":""})"},
        AcceptedCase{
            "config_of_4", "update_axis_linear_config",
            R"({"axisIndex": 1, "linearConfig": [1.5, 0, 1, null]})",
            R"({"axis":1,"linear_config":{"offset":1.5,"datumPreset":0.0,"scale":1.0,"angleGagePivotDistance":null}})"},
        AcceptedCase{
            "config_object", "update_axis_axial_config",
            R"({"axisIndex": 0, "axialConfig": {"offset": 0, "datumPreset": 90, "scale": 1, "angleGagePivotDistance": 85.75, "unit": "mm"}})",
            R"({"axis":0,"axial_config":{"offset":0.0,"datumPreset":90.0,"scale":1.0,"angleGagePivotDistance":85.75}})"},
        AcceptedCase{"units_object_form", "update_axis_units",
                     R"({"axisIndex": 3, "units": {"in": null}})", R"({"axis":3,"units":"in"})"},
        AcceptedCase{"fractional_mode", "update_axis_fractional_mode",
                     R"({"axisIndex": 4, "fractionalMode": "16ths_simplified"})",
                     R"({"axis":4,"fractional_mode":"16ths_simplified"})"},
        AcceptedCase{"three_decimals_for_millimetres", "update_axis_precision",
                     R"({"axisIndex": 5, "precision": "3dp"})", R"({"axis":5,"precision":"3dp"})"}),
    [](const auto& test_info) { return test_info.param.label; });

}  // namespace
}  // namespace scalvue::commands::tests
