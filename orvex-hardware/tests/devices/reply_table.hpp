/*
 * Runs a reply parser over a table of lines and checks each outcome against a value, NotThisReply,
 * an exact SerialParseError text or a FromUtf8Error. A parser's result wraps an optional. An error
 * means the line was meant for that parser but was broken, and an empty optional means the line
 * belongs to some other reply. expect_replies traces every line in printable form, so a failure
 * names its row.
 */
#pragma once

// Tables of reply lines and what a parser must make of them: a value, not this reply, or the
// exact error text.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "orvex_hardware/devices/reply.hpp"
#include "orvex_hardware/link.hpp"

namespace orvex_hardware::devices::test {

struct NotThisReply {};
// A SerialParseError with exactly this text.
struct Fails {
    // A view: when built by parse_error_text it points into the error's message, so it must not
    // outlive that error.
    std::string_view text;
};
// A FromUtf8Error.
struct NotUtf8 {};

template <class T>
using Expected = std::variant<T, NotThisReply, Fails, NotUtf8>;

template <class T>
struct ReplyCase {
    std::string line;
    Expected<T> expected;
};

template <class T>
AxisValue<T> axis(std::uint8_t index, T value) {
    return AxisValue<T>{index, value};
}

// Bytes from 0x20 to 0x7E pass through, and any other byte becomes \x with two lowercase hex
// digits, so CR shows as \x0d.
inline std::string printable(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) +
                   std::string(1, "0123456789abcdef"[c & 15]);
        }
    }
    return out;
}

// The error of a failed result, as the tables state it.
inline Fails parse_error_text(const SerialError& error) {
    if (const auto* parse = std::get_if<SerialParseError>(&error)) {
        return Fails{parse->message};
    }
    // Any other kind of error shows up as this text in the failing comparison.
    return Fails{"<not a SerialParseError>"};
}

template <class T>
void expect_outcome(const ParseResult<T>& got, const Expected<T>& expected) {
    if (const auto* value = std::get_if<T>(&expected)) {
        ASSERT_TRUE(got.has_value()) << "error: " << debug_form(got.error());
        ASSERT_TRUE(got->has_value()) << "not this reply";
        // Compared with the value's own ==.
        EXPECT_TRUE(**got == *value);
    } else if (std::holds_alternative<NotThisReply>(expected)) {
        ASSERT_TRUE(got.has_value()) << "error: " << debug_form(got.error());
        EXPECT_FALSE(got->has_value()) << "took the line for its reply";
    } else if (const auto* fails = std::get_if<Fails>(&expected)) {
        ASSERT_FALSE(got.has_value()) << "no error";
        EXPECT_EQ(parse_error_text(got.error()).text, fails->text);
    } else {
        ASSERT_FALSE(got.has_value()) << "no error";
        EXPECT_TRUE(std::holds_alternative<FromUtf8Error>(got.error())) << debug_form(got.error());
    }
}

template <class Parser>
void expect_replies(Parser parse,
                    std::initializer_list<ReplyCase<detail::parser_value_t<Parser>>> cases) {
    for (const auto& row : cases) {
        SCOPED_TRACE("line \"" + printable(row.line) + "\"");
        expect_outcome(parse(row.line), row.expected);
    }
}

}  // namespace orvex_hardware::devices::test
