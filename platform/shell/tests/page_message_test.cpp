/*
 * Checks parse_page_message, which turns the text of one page message into a call id, a command
 * name and an arguments object. On failure it gives an error text and, when it can still be read,
 * the call id. The id must be a u32, the command a non-empty string that is not too long, and args
 * an object, which is empty when absent. Nesting is limited to 16 levels, and the size to
 * kMaxPageMessageBytes.
 */
#include "platform/shell/page_message.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform::shell::tests {
namespace {

TEST(PageMessageTest, ReadsTheBridgesCall) {
    const auto parsed = parse_page_message(
        R"({"id":7,"cmd":"update_axis_name","args":{"axisIndex":1,"name":"Z"}})");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->id, 7u);
    EXPECT_EQ(parsed->cmd, "update_axis_name");
    EXPECT_EQ(parsed->args, (nlohmann::json{{"axisIndex", 1}, {"name", "Z"}}));

    // As deep as a message may be.
    const auto deepest = parse_page_message(R"({"id":8,"cmd":"c","args":{"a":)" +
                                            std::string(14, '[') + std::string(14, ']') + "}}");
    ASSERT_TRUE(deepest);
    EXPECT_EQ(deepest->id, 8u);

    // Key order does not matter once the whole text parses, and 4294967295, the largest u32, is
    // accepted.
    const auto without_args = parse_page_message(R"({"cmd":"get_axes","id":4294967295})");
    ASSERT_TRUE(without_args);
    EXPECT_EQ(without_args->id, 4294967295u);
    // Missing args become an empty object.
    EXPECT_EQ(without_args->args, nlohmann::json::object());
}

TEST(PageMessageTest, RefusesWhatTheBridgeNeverSends) {
    struct Case {
        const char* what;
        std::string text;
        std::string error;
        std::optional<std::uint32_t> id;
    };
    // When the text is not valid JSON, the id is recovered only if id is the first key with a
    // well-formed number, as the cases with 12 show; a leading zero loses it. Once a valid text
    // yields its id, every later error carries that id. Fifteen arrays inside args exceed the 16
    // levels, while 20 bare arrays are refused as not an object.
    const Case cases[] = {
        {"not JSON", "{\"id\":1", "page message is not valid JSON", std::nullopt},
        {"not JSON after its id", R"( { "id" : 12 , "cmd":)", "page message is not valid JSON", 12},
        {"not JSON, id not first", R"({"cmd":"get_axes","id":12,)",
         "page message is not valid JSON", std::nullopt},
        {"not JSON, id with a leading zero", R"({"id":012,"cmd":)",
         "page message is not valid JSON", std::nullopt},
        {"a lone surrogate", R"({"id":4,"cmd":"update_axis_name","args":{"name":"\ud800"}})",
         "page message is not valid JSON", 4},
        {"nested too deep",
         R"({"id":5,"cmd":"get_axes","args":{"a":)" + std::string(15, '[') + std::string(15, ']') +
             "}}",
         "page message is nested deeper than 16 levels", 5},
        {"nested too deep without an id", std::string(20, '[') + std::string(20, ']'),
         "page message is not a JSON object", std::nullopt},
        {"empty", "", "page message is not valid JSON", std::nullopt},
        {"not an object", "[1,\"get_axes\"]", "page message is not a JSON object", std::nullopt},
        {"no id", R"({"cmd":"get_axes"})", "page message has no call id (a u32)", std::nullopt},
        {"negative id", R"({"id":-1,"cmd":"get_axes"})", "page message has no call id (a u32)",
         std::nullopt},
        {"fractional id", R"({"id":1.5,"cmd":"get_axes"})", "page message has no call id (a u32)",
         std::nullopt},
        {"id past u32", R"({"id":4294967296,"cmd":"get_axes"})",
         "page message has no call id (a u32)", std::nullopt},
        {"id as text", R"({"id":"1","cmd":"get_axes"})", "page message has no call id (a u32)",
         std::nullopt},
        {"no command", R"({"id":3})", "page message has no command name", 3},
        {"empty command", R"({"id":3,"cmd":""})", "page message has no command name", 3},
        {"command not a text", R"({"id":3,"cmd":5})", "page message has no command name", 3},
        {"long command", R"({"id":3,"cmd":")" + std::string(257, 'a') + "\"}",
         "page message's command name is too long", 3},
        {"args an array", R"({"id":3,"cmd":"get_axes","args":[1]})",
         "arguments of command get_axes are not a JSON object", 3},
        {"args null", R"({"id":3,"cmd":"get_axes","args":null})",
         "arguments of command get_axes are not a JSON object", 3},
        {"too large",
         R"({"id":3,"cmd":"get_axes","args":{"a":")" + std::string(kMaxPageMessageBytes, 'x') +
             "\"}}",
         "page message of 1048617 bytes is larger than the limit of 1048576", 3},
    };
    // The size case wraps kMaxPageMessageBytes x's in 41 bytes of JSON, so the message is 1048576
    // + 41 = 1048617 bytes, as its error text says.
    for (const auto& c : cases) {
        const auto parsed = parse_page_message(c.text);
        ASSERT_FALSE(parsed) << c.what;
        EXPECT_EQ(parsed.error().text, c.error) << c.what;
        // A case with std::nullopt requires that the error carries no id.
        EXPECT_EQ(parsed.error().id, c.id) << c.what;
    }
}

}  // namespace
}  // namespace platform::shell::tests
