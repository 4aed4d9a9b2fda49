/*
 * Checks exact log lines through Logger::format with a fixed clock, so results do not depend on
 * the real time and no logger is installed. It covers nested spans with fields in both plain and
 * colour form, records inside and outside spans, level padding, discarded spans, timestamps over a
 * range of dates, and how the NO_COLOR value maps to colour.
 */
#include "platform/log/log.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono;
namespace log = platform::log;

// 2024-05-06 07:08:09.123456 UTC; adding microseconds gives the sum microsecond precision, so it
// converts to log::Time without loss.
constexpr auto kFixedTime =
    sys_days{year{2024} / 5 / 6} + hours{7} + minutes{8} + seconds{9} + microseconds{123456};

// Only colour and clock differ from the defaults; fd is never written because the tests only call
// format.
log::Config test_config(bool color) {
    log::Config config;
    config.color = color;
    config.clock = [] { return std::optional(log::Time(kFixedTime)); };
    return config;
}

// Passes the span's innermost node, or null for a record outside any span; the caller keeps the
// span alive for the call.
std::string line(bool color, log::Level level, const log::Span* span, std::string_view message,
                 const std::vector<log::Field>& fields) {
    return log::Logger(test_config(color))
        .format(level, span ? span->context().get() : nullptr, message, fields);
}

struct LineCase {
    std::string name;
    bool color;
    std::string expected;
};

class ExactLines : public testing::TestWithParam<LineCase> {};

// One record inside two nested spans with fields, plus record fields of each kind.
TEST_P(ExactLines, NestedSpansWithFields) {
    // The child has no fields, so it prints as set_axis_name: without braces, while the root's
    // quotes inside a text field are escaped.
    const log::Span command("update_axis_name",
                            {log::number("axis_index", 3), log::text("name", "Z \"fine\"")});
    const log::Span operation = command.child("set_axis_name");
    // One field of each kind: text is quoted, number is bare, and debug is printed as given.
    EXPECT_EQ(line(GetParam().color, log::Level::Info, &operation, "renamed",
                   {log::text("old", "X"), log::number("count", 2),
                    log::debug("port", "Some(\"COM3\")")}),
              GetParam().expected);
}

// In the coloured line, each timestamp, level, span name, brace, colon and field name is wrapped
// in its escape and a reset, while values, '=' and spaces stay plain. The lambda names the cases
// plain and coloured.
INSTANTIATE_TEST_SUITE_P(
    Colour, ExactLines,
    testing::Values(
        LineCase{"plain", false,
                 "2024-05-06T07:08:09.123456Z  INFO "
                 "update_axis_name{axis_index=3 name=\"Z \\\"fine\\\"\"}:set_axis_name: "
                 "renamed old=\"X\" count=2 port=Some(\"COM3\")\n"},
        LineCase{"coloured", true,
                 "\x1b[2m2024-05-06T07:08:09.123456Z\x1b[0m \x1b[32m INFO\x1b[0m "
                 "\x1b[1mupdate_axis_name\x1b[0m\x1b[1m{\x1b[0m"
                 "\x1b[3maxis_index\x1b[0m=3 \x1b[3mname\x1b[0m=\"Z \\\"fine\\\"\""
                 "\x1b[1m}\x1b[0m\x1b[2m:\x1b[0m"
                 "\x1b[1mset_axis_name\x1b[0m\x1b[2m:\x1b[0m "
                 "renamed \x1b[3mold\x1b[0m=\"X\" \x1b[3mcount\x1b[0m=2 "
                 "\x1b[3mport\x1b[0m=Some(\"COM3\")\n"}),
    [](const auto& param_info) { return param_info.param.name; });

struct PlainCase {
    std::string name;
    log::Level level;
    bool in_span;
    std::string message;
    std::vector<log::Field> fields;
    std::string expected;
};

class PlainLines : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainLines, Format) {
    // Made at the default Info level, so it is recorded and prints as connect:.
    const log::Span span("connect");
    const auto& c = GetParam();
    EXPECT_EQ(line(false, c.level, c.in_span ? &span : nullptr, c.message, c.fields), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Records, PlainLines,
    testing::Values(
        PlainCase{"outside_any_span",
                  log::Level::Info,
                  false,
                  "Hardware background thread started",
                  {},
                  "2024-05-06T07:08:09.123456Z  INFO Hardware background thread started\n"},
        PlainCase{"span_without_fields",
                  log::Level::Warn,
                  true,
                  "retrying",
                  {},
                  "2024-05-06T07:08:09.123456Z  WARN connect: retrying\n"},
        PlainCase{"error_level",
                  log::Level::Error,
                  false,
                  "WARNING: Failed to load axes",
                  {},
                  "2024-05-06T07:08:09.123456Z ERROR WARNING: Failed to load axes\n"},
        PlainCase{"fields_without_message",
                  log::Level::Info,
                  false,
                  "",
                  {log::number("ok", true)},
                  "2024-05-06T07:08:09.123456Z  INFO ok=true\n"},
        PlainCase{"escaped_text",
                  log::Level::Info,
                  false,
                  "line",
                  {log::text("raw", "1\r\n\x1b")},
                  "2024-05-06T07:08:09.123456Z  INFO line raw=\"1\\r\\n\\u{1b}\"\n"},
        PlainCase{"float_field",
                  log::Level::Info,
                  false,
                  "at",
                  {log::number("mm", 12.5)},
                  "2024-05-06T07:08:09.123456Z  INFO at mm=12.5\n"}),
    [](const auto& param_info) { return param_info.param.name; });

// Trace and Debug lines appear here because format does no level filtering; only Logger::write
// does.
TEST(Levels, AreRightAlignedInFiveCharacters) {
    const std::vector<std::pair<log::Level, std::string>> cases = {
        {log::Level::Trace, "TRACE"}, {log::Level::Debug, "DEBUG"}, {log::Level::Info, " INFO"},
        {log::Level::Warn, " WARN"},  {log::Level::Error, "ERROR"},
    };
    // Each expected line has one space after the level and one before the message.
    for (const auto& [level, text] : cases) {
        EXPECT_EQ(line(false, level, nullptr, "m", {}),
                  "2024-05-06T07:08:09.123456Z " + text + " m\n");
    }
}

// The Debug child is discarded together with its fields, so step hangs directly on command.
TEST(Spans, BelowInfoAreDiscardedWithTheirFields) {
    const log::Span root("command", {log::number("id", 1)});
    const log::Span hidden = root.child("detail", {log::text("secret", "x")}, log::Level::Debug);
    const log::Span inner = hidden.child("step");
    EXPECT_EQ(line(false, log::Level::Info, &inner, "m", {}),
              "2024-05-06T07:08:09.123456Z  INFO command{id=1}:step: m\n");

    // A Trace root makes no node at all, so the line has no span part.
    const log::Span hidden_root("poll", {}, log::Level::Trace);
    EXPECT_EQ(hidden_root.context(), nullptr);
    EXPECT_EQ(line(false, log::Level::Info, &hidden_root, "m", {}),
              "2024-05-06T07:08:09.123456Z  INFO m\n");
}

struct TimeCase {
    std::optional<log::Time> time;
    std::string expected;
};

class Timestamps : public testing::TestWithParam<TimeCase> {};

TEST_P(Timestamps, AreRfc3339WithMicroseconds) {
    EXPECT_EQ(log::format_timestamp(GetParam().time), GetParam().expected);
}

// The cases cover the epoch; a leap-day time whose nanoseconds are floored to 999999 instead of
// rolling into the next day; year 812 zero-padded; a time before the epoch; and year 10000 with
// its leading '+'.
INSTANTIATE_TEST_SUITE_P(
    Times, Timestamps,
    testing::Values(
        TimeCase{log::Time{}, "1970-01-01T00:00:00.000000Z"},
        TimeCase{log::Time(kFixedTime), "2024-05-06T07:08:09.123456Z"},
        TimeCase{floor<microseconds>(sys_days{year{2000} / 2 / 29} + hours{23} + minutes{59} +
                                     seconds{59} + nanoseconds{999999999}),
                 "2000-02-29T23:59:59.999999Z"},
        TimeCase{log::Time(sys_days{year{812} / 1 / 2}), "0812-01-02T00:00:00.000000Z"},
        TimeCase{log::Time(sys_days{year{1969} / 12 / 31} + hours{23} + microseconds{500}),
                 "1969-12-31T23:00:00.000500Z"},
        TimeCase{log::Time(sys_days{year{10000} / 1 / 1}), "+10000-01-01T00:00:00.000000Z"},
        TimeCase{std::nullopt, "<unknown time>"}));

struct NoColorCase {
    const char* value;
    bool color;
};

class NoColor : public testing::TestWithParam<NoColorCase> {};

TEST_P(NoColor, TurnsColourOffOnlyWhenNonEmpty) {
    EXPECT_EQ(log::color_from_no_color(GetParam().value), GetParam().color);
}

// "0" still turns colour off, since any non-empty value counts; bytes that are not valid UTF-8
// leave colour on.
INSTANTIATE_TEST_SUITE_P(Values, NoColor,
                         testing::Values(NoColorCase{nullptr, true}, NoColorCase{"", true},
                                         NoColorCase{"1", false}, NoColorCase{"0", false},
                                         NoColorCase{"yes please", false},
                                         NoColorCase{"\xff\xfe", true}));  // not Unicode

// Changes the real process environment and ends by unsetting NO_COLOR, leaving it unset
// afterwards.
TEST(NoColor, IsReadFromTheEnvironment) {
    ASSERT_EQ(setenv("NO_COLOR", "1", 1), 0);
    EXPECT_FALSE(log::Config::from_environment().color);
    ASSERT_EQ(setenv("NO_COLOR", "", 1), 0);
    EXPECT_TRUE(log::Config::from_environment().color);
    ASSERT_EQ(unsetenv("NO_COLOR"), 0);
    EXPECT_TRUE(log::Config::from_environment().color);
}

}  // namespace
