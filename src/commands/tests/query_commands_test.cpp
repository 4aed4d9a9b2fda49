// The readers of AppState and the number of axes shown.

#include "command_fixture.hpp"

#include <orvex_hardware/messages/device_port.hpp>

namespace scalvue::commands::tests {
namespace {

class QueryCommands : public CommandFixture {
  protected:
    std::shared_ptr<state::SharedAppState> shared = manage_app_state();
};

TEST_F(QueryCommands, GettersReturnCopiesInTheirJsonForms) {
    {
        // The braces end the write guard before the commands read the state.
        auto guard = shared->try_write();
        ASSERT_TRUE(guard.has_value());
        (*guard)->axes[7].name = "Last";
        (*guard)->axes[7].last_raw_position = 0.5;
    }
    const auto axes = nlohmann::json::parse(invoke("get_axes").json);
    ASSERT_EQ(axes.size(), 8u);
    EXPECT_EQ(axes[0]["name"], "Axis");
    EXPECT_EQ(axes[7]["name"], "Last");
    // last_raw_position is set but is not part of an axis's JSON form.
    EXPECT_FALSE(axes[7].contains("lastRawPosition"));

    // With nothing set, both ports read as null and three axes are shown.
    EXPECT_EQ(invoke("get_default_port").json, "null");
    EXPECT_EQ(invoke("get_connected_port").json, "null");
    EXPECT_EQ(invoke("get_number_axes_shown").json, "3");

    {
        auto guard = shared->try_write();
        (*guard)->default_port = "COM\"7";
        (*guard)->connected_port = orvex_hardware::DevicePort::rilvane_v4(
            "COM\"7", orvex_hardware::SerialBaudRate::B115200, "4.2");
    }
    // A quote in the port name comes back escaped in the JSON string.
    EXPECT_EQ(invoke("get_default_port").json, R"("COM\"7")");
    EXPECT_EQ(invoke("get_connected_port").json,
              R"({"type":"rilvaneV4","comPort":"COM\"7","baudRate":"b115200","fwVersion":"4.2"})");
    // Reading never emits events.
    EXPECT_TRUE(page->events().empty());
}

// A requested count paired with the value it should be stored as.
struct ClampCase {
    int requested;
    int stored;
};

class AxesShown : public QueryCommands, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(AxesShown, StoresAndEmitsTheClampedValue) {
    const auto [requested, stored] = GetParam();
    const auto reply = invoke("update_number_axes_shown", {{"numberAxesShown", requested}});
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json, "null");
    // The stored value, the getter and the single emitted event all carry the clamped number.
    EXPECT_EQ(snapshot(*shared).number_axes_shown, stored);
    EXPECT_EQ(invoke("get_number_axes_shown").json, std::to_string(stored));
    ASSERT_EQ(page->events().size(), 1u);
    EXPECT_EQ(page->events()[0],
              (FakePage::Event{"number-axes-shown-changed",
                               "{\"number_axes_shown\":" + std::to_string(stored) + "}"}));
}

INSTANTIATE_TEST_SUITE_P(Table, AxesShown,
                         ::testing::Values(ClampCase{0, 1}, ClampCase{1, 1}, ClampCase{3, 3},
                                           ClampCase{8, 8}, ClampCase{9, 8}, ClampCase{255, 8}));

TEST_F(QueryCommands, AxesShownEmitFailureKeepsTheValue) {
    // The fake page refuses this event, so the emit fails.
    page->refuse_event("number-axes-shown-changed");
    const auto reply = invoke("update_number_axes_shown", {{"numberAxesShown", 5}});
    // The command rejects with the page's refusal text.
    EXPECT_EQ(reply.json, rejection("page refused number-axes-shown-changed"));
    // The value was already stored before the emit failed, so the stored count stays 5.
    EXPECT_EQ(snapshot(*shared).number_axes_shown, 5);
}

}  // namespace
}  // namespace scalvue::commands::tests
