/*
 * Checks one poll result against an expected message, a SerialParseError with exact text, or a
 * FromUtf8Error, reusing the Fails and NotUtf8 markers of the reply tables. expect_poll picks its
 * branch from the expected alternative, and expect_message then compares messages one alternative
 * at a time.
 */
#pragma once

// What one poll must give: a message, a parse error with its exact text, or a FromUtf8Error.

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "devices/reply_table.hpp"
#include "orvex_hardware/errors.hpp"
#include "platform/core/result.hpp"

namespace orvex_hardware::devices::test {

template <class Message>
using PollExpected = std::variant<Message, Fails, NotUtf8>;

template <class Message>
void expect_message(const Message& got, const Message& expected) {
    // The alternatives must match first, so the std::get below cannot throw.
    ASSERT_EQ(got.index(), expected.index());
    std::visit(
        [&](const auto& want) {
            using T = std::decay_t<decltype(want)>;
            const T& have = std::get<T>(got);
            // Position messages carry metres converted from the line's units, such as 12.5 inches
            // to 0.3175, so they are compared within a few ULPs; other messages are compared with
            // their ==.
            if constexpr (requires { want.metres; }) {
                EXPECT_EQ(have.axis_index, want.axis_index);
                EXPECT_DOUBLE_EQ(have.metres, want.metres);
            } else {
                EXPECT_TRUE(have == want);
            }
        },
        expected);
}

template <class Message>
void expect_poll(const platform::Result<Message, SerialError>& got,
                 const PollExpected<Message>& expected) {
    if (const auto* message = std::get_if<Message>(&expected)) {
        ASSERT_TRUE(got.has_value()) << debug_form(got.error());
        expect_message(*got, *message);
    } else if (const auto* fails = std::get_if<Fails>(&expected)) {
        ASSERT_FALSE(got.has_value()) << "no error, message index " << got->index();
        EXPECT_EQ(parse_error_text(got.error()).text, fails->text);
    } else {
        ASSERT_FALSE(got.has_value()) << "no error, message index " << got->index();
        EXPECT_TRUE(std::holds_alternative<FromUtf8Error>(got.error())) << debug_form(got.error());
    }
}

// The writes a device made since `from`, in order.
inline std::vector<std::string> writes_since(const std::vector<std::string>& writes,
                                             std::size_t from) {
    // `from` must not exceed writes.size().
    return {writes.begin() + static_cast<std::ptrdiff_t>(from), writes.end()};
}

}  // namespace orvex_hardware::devices::test
