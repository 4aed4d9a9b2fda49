/*
 * Checks format_shortest against a table of values and their expected text in both styles, checks
 * the non-finite spellings, and confirms that each style's output reads back through strtod as
 * exactly the same double.
 */
#include "platform/core/float_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using platform::FloatStyle;
using platform::format_shortest;

// One value with its expected Debug and Json text.
struct Case {
    double value;
    const char* debug;
    const char* json;
};

TEST(FormatShortest, PlainAndExponentForms) {
    // 0.00001 and 0.000015 are the rows where the styles differ; 1e15 stays plain with ".0" while
    // 1e16 is the first exponent form in both; 0.1 + 0.2 needs all 17 digits to read back.
    const Case cases[] = {
        {0.0, "0.0", "0.0"},
        {-0.0, "-0.0", "-0.0"},
        {1.0, "1.0", "1.0"},
        {90.0, "90.0", "90.0"},
        {1.5, "1.5", "1.5"},
        {-25.4, "-25.4", "-25.4"},
        {0.09, "0.09", "0.09"},
        {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
        {85.75, "85.75", "85.75"},
        {0.0001, "0.0001", "0.0001"},
        {0.00001, "1e-5", "0.00001"},
        {0.000015, "1.5e-5", "0.000015"},
        {0.000001, "1e-6", "1e-6"},
        {1e15, "1000000000000000.0", "1000000000000000.0"},
        {1e16, "1e16", "1e16"},
        {1.5e16, "1.5e16", "1.5e16"},
        {-1e300, "-1e300", "-1e300"},
        {5e-324, "5e-324", "5e-324"},
        {123456.789, "123456.789", "123456.789"},
    };
    // Streaming the expected text names the failing row.
    for (const auto& c : cases) {
        EXPECT_EQ(format_shortest(c.value, FloatStyle::Debug), c.debug) << c.debug;
        EXPECT_EQ(format_shortest(c.value, FloatStyle::Json), c.json) << c.json;
    }
}

TEST(FormatShortest, NonFinite) {
    EXPECT_EQ(format_shortest(std::nan(""), FloatStyle::Debug), "NaN");
    EXPECT_EQ(format_shortest(std::numeric_limits<double>::infinity(), FloatStyle::Debug), "inf");
    EXPECT_EQ(format_shortest(-std::numeric_limits<double>::infinity(), FloatStyle::Json), "-inf");
}

// Covers repeating fractions, a tiny value in exponent form, and the largest double below 1e16,
// which stays in plain notation.
TEST(FormatShortest, ReadsBackExactly) {
    const double values[] = {0.1, 1.0 / 3.0, 2.0 / 3.0 * 1e-7, 9.999999999999999e15,
                             0.0254 * 1000.0};
    for (double v : values) {
        // Exact equality, not a tolerance: the shortest text must parse to the same bits.
        EXPECT_EQ(std::strtod(format_shortest(v, FloatStyle::Json).c_str(), nullptr), v);
        EXPECT_EQ(std::strtod(format_shortest(v, FloatStyle::Debug).c_str(), nullptr), v);
    }
}

}  // namespace
