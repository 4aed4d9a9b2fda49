/*
 * Checks how dispatch_invocation routes a call to an InvokeHandler and makes sure the page gets
 * exactly one reply per call. The fixture's call builds an Invocation with an empty JSON object as
 * arguments and a Responder tied to the fake page and the given id. A handler claims a call by
 * returning true and answering it later, or refuses it by returning false, and the shell then
 * answers for it. Each test reads the fake page's settles, which record the id, the success flag
 * and the reply text.
 */
#include "platform/shell/invocation.hpp"
#include "platform/testing/app_test.hpp"

#include <chrono>
#include <stdexcept>

namespace platform::shell::tests {
namespace {

using Settle = testing::FakePage::Settle;
using namespace std::chrono_literals;

class DispatchTest : public platform::testing::AppTest {
  protected:
    // The Responder is built from command before command is moved into the Invocation, so it sees
    // the name while it is still intact.
    Invocation call(std::uint64_t id, std::string command) {
        Responder responder(page, id, command);
        return Invocation{std::move(command), nlohmann::json::object(), std::move(responder), app};
    }
};

// Knows one command, which it answers from a task on the worker pool.
bool known_commands(Invocation invocation) {
    if (invocation.command != "get_axes") {
        return false;
    }
    // The app handle is copied out first because invocation is moved into the task on the next
    // line.
    const AppHandle app = invocation.app;
    // Moving the invocation into the coroutine's parameter keeps the Responder alive in the task
    // after this function has returned true.
    app.spawn_task([](Invocation owned) -> asio::awaitable<void> {
        owned.responder.resolve(nlohmann::ordered_json::array({1, 2}));
        co_return;
    }(std::move(invocation)));
    return true;
}

TEST_F(DispatchTest, UnknownNamesGetTheShellsNotFoundReply) {
    const InvokeHandler handler = known_commands;
    std::uint64_t id = 1;
    // Matching is exact: a change of case, a trailing space, a prefix, the empty name and a
    // plugin-style name all count as unknown, and each failure text quotes the name as a JSON
    // string.
    for (const std::string name : {"Get_axes", "get_axes ", "get_axe", "", "plugin:event|listen"}) {
        dispatch_invocation(handler, call(id, name));
        EXPECT_EQ(page->settles().back(),
                  (Settle{id, false, "\"Command " + name + " not found\""}));
        ++id;
    }
    // A default-constructed handler is answered the same way as a handler that refuses the
    // command.
    dispatch_invocation(InvokeHandler(), call(id, "get_axes"));
    EXPECT_EQ(page->settles().back(), (Settle{id, false, R"("Command get_axes not found")"}));
    // The ids ran from 1 to 6, so six settles mean that each call got exactly one reply.
    EXPECT_EQ(page->settles().size(), id);
}

TEST_F(DispatchTest, AKnownCommandRepliesOnceFromItsTask) {
    dispatch_invocation(known_commands, call(40, "get_axes"));
    // The reply comes from a worker task, so the test waits up to ten seconds for it.
    const auto settle = page->wait_for_settle(40, 10s);
    ASSERT_TRUE(settle);
    EXPECT_EQ(*settle, (Settle{40, true, "[1,2]"}));
    // Nothing more arrives for the call once the task has ended.
    EXPECT_EQ(page->settles().size(), 1u);
}

TEST_F(DispatchTest, AHandlerThatDropsOrThrowsStillAnswersThePage) {
    // A handler that claims the call but never answers it, and a handler that throws, both still
    // leave the page with a rejection, and the exception's message goes into the reply text.
    dispatch_invocation([](Invocation) { return true; }, call(50, "datum_axis"));
    dispatch_invocation([](Invocation) -> bool { throw std::runtime_error("boom"); },
                        call(51, "datum_axis"));
    EXPECT_EQ(page->settles(),
              (std::vector<Settle>{{50, false, R"("Command datum_axis ended without a reply")"},
                                   {51, false, R"("Command datum_axis failed: boom")"}}));
}

}  // namespace
}  // namespace platform::shell::tests
