/*
 * Tests the text parser for the stored number of axes shown and the clamp applied to the parsed
 * value. The parse cases fix which texts pass and the exact message of each failure; the clamp
 * cases fix the range 1 to 8.
 */
#include "persistence/number_axes_shown.hpp"

#include <gtest/gtest.h>

namespace scalvue::persistence {
namespace {

// Only an optional single plus followed by ASCII digits passes; leading zeros are fine, any
// whitespace or sign of minus fails, and overflow is reported as it happens, even before a later
// bad character.
TEST(ParseU8, ReadsOptionalPlusThenDigitsOnly) {
    struct Case {
        std::string text;
        int value;  // -1 for an error
        std::string error;
    };
    const std::string kInvalid = "invalid digit found in string";
    const std::string kEmpty = "cannot parse integer from empty string";
    const std::string kTooLarge = "number too large to fit in target type";
    const Case cases[] = {
        {"0", 0, ""},
        {"5", 5, ""},
        {"+5", 5, ""},
        {"12", 12, ""},
        {"255", 255, ""},
        {"00000000000000000007", 7, ""},
        {"256", -1, kTooLarge},
        {"99999999999999999999999", -1, kTooLarge},
        {"256x", -1, kTooLarge},  // digits are taken left to right
        {"25x6", -1, kInvalid},
        {"", -1, kEmpty},
        {"+", -1, kInvalid},
        {"-", -1, kInvalid},
        {"-1", -1, kInvalid},
        {"-0", -1, kInvalid},
        {"++5", -1, kInvalid},
        {" 3", -1, kInvalid},
        {"3 ", -1, kInvalid},
        {"3\n", -1, kInvalid},
        {"x", -1, kInvalid},
        {"\xD9\xA3", -1, kInvalid},  // an Arabic-Indic digit is not an ASCII digit
    };
    // A value of -1 marks an error case; every valid result lies in 0..255.
    for (const auto& c : cases) {
        auto parsed = parse_u8(c.text);
        if (c.value >= 0) {
            ASSERT_TRUE(parsed.has_value()) << '"' << c.text << "\": " << parsed.error();
            EXPECT_EQ(*parsed, c.value) << c.text;
        } else {
            ASSERT_FALSE(parsed.has_value()) << '"' << c.text << '"';
            EXPECT_EQ(parsed.error(), c.error) << '"' << c.text << '"';
        }
    }
}

TEST(ClampNumberAxesShown, KeepsOneToEight) {
    // 0 rises to 1, and 9 or 255 falls to 8; values already in range pass unchanged.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {5, 5}, {8, 8}, {9, 8}, {255, 8}};
    for (auto [in, out] : cases) {
        EXPECT_EQ(clamp_number_axes_shown(static_cast<std::uint8_t>(in)), out) << in;
    }
}

}  // namespace
}  // namespace scalvue::persistence
