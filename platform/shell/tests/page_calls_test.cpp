/*
 * Sends page messages through receive_page_message and a PageCallRoute to check the whole path
 * from page to shell: parsing, the access check for plugin commands, event registration, the
 * invoke handler, and the replies queued in the PageOutbox. The fixture builds an outbox with no
 * wake callback, an AppHandle over it, and a route whose handler answers echo with its arguments
 * and records every command it is given. delivered takes the queued batch and returns its items; a
 * call reply starts with 0 and an event with 1.
 */
#include "platform/shell/page_calls.hpp"

#include "platform/runtime/blocking_pool.hpp"
#include "platform/runtime/worker_pool.hpp"
#include "platform/shell/page_message.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::shell::tests {
namespace {

using json = nlohmann::json;

// The shell's page end over an app, with an invoke handler that answers "echo" at once with its
// arguments and records what it was given.
class PageCallsTest : public ::testing::Test {
  protected:
    PageCallsTest() {
        // The route gets the app's own access list, shared as const, and the window label main
        // that the grants name.
        auto access = resolve_app_access_control();
        EXPECT_TRUE(access);
        route.emplace(
            PageCallRoute{*app, [this](Invocation call) { return handle(std::move(call)); },
                          std::make_shared<const AccessControl>(std::move(*access)), "main"});
    }

    bool handle(Invocation call) {
        invoked.push_back(call.command);
        if (call.command != "echo") {
            return false;
        }
        // Resolving with the arguments echoes them back; for example, call 3 gets {"axisIndex":2}.
        call.responder.resolve(call.args);
        return true;
    }

    // The batch the page would get next, as JSON items; an empty array when nothing is queued.
    json delivered() {
        const auto script = outbox->take_batch();
        if (!script) {
            return json::array();
        }
        const std::string_view text = *script;
        // The batch script opens with a 23-character call prefix and closes with two characters,
        // so substr(23, size - 25) leaves only the JSON array.
        return json::parse(text.substr(23, text.size() - 25));
    }

    void receive(const std::string& text) { receive_page_message(outbox, *route, text); }

    runtime::WorkerPool workers{1};
    runtime::BlockingPool blocking{1};
    // The wake callback is null because these tests read batches directly.
    std::shared_ptr<PageOutbox> outbox = std::make_shared<PageOutbox>(nullptr);
    // Declared after workers, blocking and outbox, so those exist when the app is created and are
    // destroyed after it.
    std::optional<AppHandle> app = AppHandle::create(outbox, workers.executor(), blocking);
    // Optional because it can only be built in the constructor body, once the access list is
    // resolved.
    std::optional<PageCallRoute> route;
    std::vector<std::string> invoked;
};

TEST_F(PageCallsTest, CommandsGoToTheInvokeHandlerAndAnswerTheirCall) {
    receive(R"({"id":3,"cmd":"echo","args":{"axisIndex":2}})");
    receive(R"({"id":4,"cmd":"get_nothing"})");
    // An unknown command still reaches the handler; the refusal comes from the handler returning
    // false.
    EXPECT_EQ(invoked, (std::vector<std::string>{"echo", "get_nothing"}));
    EXPECT_EQ(delivered(), json::parse(R"([[0,3,true,{"axisIndex":2}],)"
                                       R"([0,4,false,"Command get_nothing not found"]])"));
}

TEST_F(PageCallsTest, TheEventRegistrationsDecideWhatReachesThePage) {
    // listen records handler 6 for the event in the outbox and replies with that id, without
    // calling the invoke handler.
    receive(
        R"({"id":1,"cmd":"plugin:event|listen","args":{"event":"axis-name-changed","handler":6}})");
    EXPECT_EQ(delivered(), json::parse("[[0,1,true,6]]"));
    ASSERT_TRUE(app->emit_json("axis-name-changed", json{{"axis", 0}}));
    // axis-units-changed has no registration, so only the name change is delivered.
    ASSERT_TRUE(app->emit_json("axis-units-changed", json{{"axis", 0}}));
    EXPECT_EQ(delivered(), json::parse(R"([[1,"axis-name-changed",{"axis":0}]])"));

    receive(
        R"({"id":2,"cmd":"plugin:event|unlisten","args":{"event":"axis-name-changed","eventId":6}})");
    ASSERT_TRUE(app->emit_json("axis-name-changed", json{{"axis", 0}}));
    // After unlisten the emit is dropped, and only the unlisten reply, null, is queued.
    EXPECT_EQ(delivered(), json::parse("[[0,2,true,null]]"));
    EXPECT_TRUE(invoked.empty());
}

TEST_F(PageCallsTest, AnEmitOfThePageNeverReachesTheNativeListeners) {
    int heard = 0;
    app->listen("axis-name-changed", [&](const std::string&) { ++heard; });
    // The access list grants it; the shell still does not carry it out.
    receive(
        R"({"id":2,"cmd":"plugin:event|emit","args":{"event":"axis-name-changed","payload":{}}})");
    // Native listeners stay unheard, and the page is told the command was not found.
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(delivered(), json::parse(R"([[0,2,false,"Command plugin:event|emit not found"]])"));
    EXPECT_TRUE(invoked.empty());
}

TEST_F(PageCallsTest, PluginCommandsAreCheckedAgainstTheCallingWindow) {
    receive(R"({"id":1,"cmd":"plugin:window|set_title","args":{"title":"x"}})");
    // The route's fields change between messages, so each call is checked against the label and
    // access list in force when it arrives.
    route->window_label = "other";
    receive(R"({"id":2,"cmd":"plugin:event|listen","args":{"event":"e","handler":1}})");
    // With no access list at all, even a granted command is refused.
    route->access = nullptr;
    route->window_label = "main";
    receive(R"({"id":3,"cmd":"plugin:event|listen","args":{"event":"e","handler":1}})");
    EXPECT_EQ(delivered(),
              json::parse(R"([[0,1,false,"Command plugin:window|set_title not allowed by ACL"],)"
                          R"([0,2,false,"Command plugin:event|listen not allowed by ACL"],)"
                          R"([0,3,false,"Command plugin:event|listen not allowed by ACL"]])"));
}

TEST_F(PageCallsTest, BadMessagesAreRefusedAndRejectedWhenTheyNameTheirCall) {
    // Neither message has a readable id, so there is no call to reject and nothing is queued.
    receive("not json");
    receive(R"({"cmd":"echo"})");
    EXPECT_EQ(delivered(), json::array());
    receive(R"({"id":5,"cmd":"echo","args":[]})");
    // An event name must not be empty, and a handler id must fit in a u32.
    receive(R"({"id":6,"cmd":"plugin:event|listen","args":{"event":"","handler":1}})");
    receive(R"({"id":7,"cmd":"plugin:event|listen","args":{"event":"e","handler":-1}})");
    EXPECT_EQ(
        delivered(),
        json::parse(
            R"([[0,5,false,"arguments of command echo are not a JSON object"],)"
            R"([0,6,false,"invalid args `event` for command `plugin:event|listen`: expected a non-empty event name"],)"
            R"([0,7,false,"invalid args `handler` for command `plugin:event|listen`: expected a u32"]])"));
    // None of the refused calls reached the invoke handler.
    EXPECT_TRUE(invoked.empty());
}

TEST_F(PageCallsTest, ADeeplyNestedMessageIsRefusedUnderItsIdBeforeAnythingWalksIt) {
    // Builds depth opening brackets followed by depth closing ones; for example, nested(2) is
    // [[]].
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    // Close to the size limit, far deeper than any stack could follow.
    receive(R"({"id":8,"cmd":"echo","args":{"onRefresh":"__CHANNEL__:4","a":)" + nested(500'000) +
            "}}");
    // Fourteen arrays inside the args object and the outer object make sixteen levels, the most
    // allowed, so call 9 is echoed.
    receive(R"({"id":9,"cmd":"echo","args":{"a":)" + nested(14) + "}}");
    EXPECT_EQ(delivered(),
              json::parse(R"([[0,8,false,"page message is nested deeper than 16 levels"],)"
                          R"([0,9,true,{"a":)" +
                          nested(14) + "}]]"));
    // The handler saw only call 9; call 8 was refused before dispatch.
    EXPECT_EQ(invoked, std::vector<std::string>{"echo"});
    // The refused message opened no channel.
    EXPECT_FALSE(outbox->send_channel(4, "1").has_value());
}

TEST_F(PageCallsTest, AMessageThatCannotBeReadIsStillAnsweredWhenItsIdCanBe) {
    // The name alone is kMaxPageMessageBytes long, so the message is over the limit, yet its
    // leading id is still read.
    receive(R"({"id":11,"cmd":"echo","args":{"name":")" + std::string(kMaxPageMessageBytes, 'x') +
            "\"}}");
    // A lone low surrogate escape makes the text invalid JSON, but the leading id is still found.
    receive(R"({"id":12,"cmd":"echo","args":{"name":"\udc00"}})");
    // The text is cut short and id is not the first key, so no id can be read and no reply is
    // queued.
    receive(R"({"cmd":"echo","id":13,"args":)");
    const auto answers = delivered();
    ASSERT_EQ(answers.size(), 2u) << answers;
    EXPECT_EQ(answers[0][1], 11);
    EXPECT_EQ(answers[0][2], false);
    // Only part of the error is checked, because the byte count in it depends on the message
    // length.
    EXPECT_THAT(answers[0][3].get<std::string>(), ::testing::HasSubstr("larger than the limit"));
    EXPECT_EQ(answers[1], json::parse(R"([0,12,false,"page message is not valid JSON"])"));
    EXPECT_TRUE(invoked.empty());
}

}  // namespace
}  // namespace platform::shell::tests
