#include "platform/core/quote.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct QuoteCase {
    std::string input;
    std::string expected;
};

class QuoteTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuoteTest, WritesTheDebugForm) {
    EXPECT_EQ(platform::quote(GetParam().input), GetParam().expected);
}

// The NUL case builds its string with an explicit length of 7, since the literal alone would stop
// at the embedded zero; the raw-string expectations keep backslashes literal.
INSTANTIATE_TEST_SUITE_P(
    Texts, QuoteTest,
    testing::Values(QuoteCase{"", R"("")"}, QuoteCase{"COM3", R"("COM3")"},
                    QuoteCase{"say \"hi\"", R"("say \"hi\"")"},
                    QuoteCase{"C:\\dev", R"("C:\\dev")"},
                    QuoteCase{"a\nb\rc\td", R"("a\nb\rc\td")"},
                    QuoteCase{std::string("nul\0end", 7), R"("nul\0end")"},
                    QuoteCase{"\x1b[2m", R"("\u{1b}[2m")"}, QuoteCase{"\x7f", R"("\u{7f}")"},
                    QuoteCase{"\xc2\x85", R"("\u{85}")"},         // C1 control NEL
                    QuoteCase{"it's 5\xc2\xb0", R"("it's 5°")"},  // printable non-ASCII kept
                    QuoteCase{"\xe2\x82\xac \xf0\x9f\x98\x80", R"("€ 😀")"},
                    QuoteCase{"bad\xff", R"("bad\x{ff}")"},                // not UTF-8
                    QuoteCase{"\xc0\xaf", R"("\x{c0}\x{af}")"},            // overlong
                    QuoteCase{"\xed\xa0\x80", R"("\x{ed}\x{a0}\x{80}")"},  // surrogate
                    QuoteCase{"cut\xe2\x82", R"("cut\x{e2}\x{82}")"}));    // truncated

}  // namespace
