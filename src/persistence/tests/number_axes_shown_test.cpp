#include "persistence/number_axes_shown.hpp"

#include <gtest/gtest.h>

namespace scalvue::persistence {
namespace {

TEST(ParseU8, ReadsOptionalPlusThenDigitsOnly) {
    struct Case {
        std::string text;
        int value;  // -1 for an error
        std::string error;
    };
    const std::string invalid = "invalid digit found in string";
    const std::string empty = "cannot parse integer from empty string";
    const std::string too_large = "number too large to fit in target type";
    const Case cases[] = {
        {"0", 0, ""},
        {"5", 5, ""},
        {"+5", 5, ""},
        {"12", 12, ""},
        {"255", 255, ""},
        {"00000000000000000007", 7, ""},
        {"256", -1, too_large},
        {"99999999999999999999999", -1, too_large},
        {"256x", -1, too_large},  // digits are taken left to right
        {"25x6", -1, invalid},
        {"", -1, empty},
        {"+", -1, invalid},
        {"-", -1, invalid},
        {"-1", -1, invalid},
        {"-0", -1, invalid},
        {"++5", -1, invalid},
        {" 3", -1, invalid},
        {"3 ", -1, invalid},
        {"3\n", -1, invalid},
        {"x", -1, invalid},
        {"\xD9\xA3", -1, invalid},  // an Arabic-Indic digit is not an ASCII digit
    };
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
    const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {5, 5}, {8, 8}, {9, 8}, {255, 8}};
    for (auto [in, out] : cases) {
        EXPECT_EQ(clamp_number_axes_shown(static_cast<std::uint8_t>(in)), out) << in;
    }
}

}  // namespace
}  // namespace scalvue::persistence
