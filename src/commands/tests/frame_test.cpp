// The handler frame itself, with probe bodies: the span the body runs in and its fields, and the
// one answer a call gets whatever the body does.

#include "command_fixture.hpp"

#include "commands/frame.hpp"
#include "hardware/tests/support/log_capture.hpp"

#include <stdexcept>

namespace scalvue::commands::tests {
namespace {

using platform::log::Span;
using platform::shell::Invocation;
using scalvue::testing::LogCapture;
using State = sources::Managed<state::SharedAppState>;

class Frame : public CommandFixture {
  protected:
    // A call handed straight to a frame, bypassing the dispatcher.
    template <const Signature& S, class... Sources, class Body>
    Settle run(nlohmann::json args, Body body) {
        // Ids start at 1001 and rise with each call, so await_settle waits for this call's answer
        // alone. The Responder ties the answer to the fake page under that id.
        const std::uint64_t id = 1000 + ++calls_;
        start_command<S, Sources...>(
            Invocation{std::string(S.name), std::move(args),
                       platform::shell::Responder(page, id, std::string(S.name)), app},
            body);
        return await_settle(id);
    }

    // This managed shared state is what the State source hands each body.
    std::shared_ptr<state::SharedAppState> shared = manage_app_state();

  private:
    int calls_ = 0;
};

TEST_F(Frame, BodyRunsInTheCommandsSpanWithItsPlainArguments) {
    const LogCapture log;
    // The body receives the span first, then one plain value per source in order: the axis index,
    // the name, the state and the app.
    const auto probe = [](const Span& span, std::uint64_t, std::string, auto,
                          auto) -> asio::awaitable<Outcome<void>> {
        span.info("probe");
        co_return platform::ok<std::string>();
    };
    // The name contains quotes, which the span field must escape.
    EXPECT_TRUE(
        (run<signatures::kUpdateAxisName, sources::AxisIndex, sources::Text, State, sources::App>(
             {{"axisIndex", 2}, {"name", "X \"1\""}}, probe))
            .ok);

    const auto config_probe = [](const Span& span, std::uint64_t,
                                 orvex_hardware::corrections::LinearAxisConfiguration, auto,
                                 auto) -> asio::awaitable<Outcome<void>> {
        span.info("probe");
        co_return platform::ok<std::string>();
    };
    EXPECT_TRUE((run<signatures::kUpdateAxisLinearConfig, sources::AxisIndex,
                     sources::LinearConfigArgument, State, sources::App>(
                     {{"axisIndex", 0}, {"linearConfig", {1000, 0, 1, nullptr}}}, config_probe))
                    .ok);

    // The axis count arrives as a uint8_t, not as the JSON number.
    const auto count_probe = [](const Span& span, std::uint8_t, auto,
                                auto) -> asio::awaitable<Outcome<void>> {
        span.info("probe");
        co_return platform::ok<std::string>();
    };
    // The field is the argument as received, before the body clamps it.
    EXPECT_TRUE((run<signatures::kUpdateNumberAxesShown, sources::AxisCount, State, sources::App>(
                     {{"numberAxesShown", 0}}, count_probe))
                    .ok);

    // Each span is named after the command and carries its fields in snake_case. Strings are
    // quoted with escapes, and the config is printed in a structured form.
    EXPECT_EQ(
        log.lines(),
        (std::vector<std::string>{
            R"(INFO update_axis_name{axis_index=2 name="X \"1\""}: probe)",
            "INFO update_axis_linear_config{axis_index=0 linear_config=LinearAxisConfiguration "
            "{ offset: LengthMM(1.0), datum_preset: LengthMM(0.0), scale: "
            "RatioCoefficient(1.0), angle_gage_pivot_distance: None }}: probe",
            "INFO update_number_axes_shown{number_axes_shown=0}: probe",
        }));
}

TEST_F(Frame, RejectedCallRunsNothingAndLogsNothing) {
    const LogCapture log;
    bool ran = false;
    const auto reply = run<signatures::kDatumAxis, sources::AxisIndex, State, sources::App>(
        {{"axisIndex", "0"}}, [&](const Span&, auto, auto, auto) -> asio::awaitable<Outcome<void>> {
            ran = true;
            co_return platform::ok<std::string>();
        });
    EXPECT_FALSE(reply.ok);
    EXPECT_FALSE(ran);
    // Not even the span writes a line for a rejected call.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Frame, AThrowingBodyStillGetsExactlyOneAnswer) {
    const auto reply = run<signatures::kGetAxes, State>(
        nlohmann::json::object(), [](const Span&, auto) -> asio::awaitable<Outcome<state::Axes>> {
            // The exception is caught and becomes a rejection of the form "Command get_axes
            // failed: " followed by its message.
            throw std::runtime_error("out of luck");
            // The co_return makes the lambda a coroutine returning an awaitable, even though it is
            // never reached.
            co_return state::default_axes();
        });
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json, rejection("Command get_axes failed: out of luck"));
    // The page sees exactly one settle: the thrown error never leaves the call unanswered, and
    // never answers it twice.
    EXPECT_EQ(page->settles().size(), 1u);
}

}  // namespace
}  // namespace scalvue::commands::tests
