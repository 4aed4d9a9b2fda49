// Numbers in device lines, and the multiplier as the set commands write it, whatever the locale.

#include "orvex_hardware/devices/number.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <optional>
#include <string>

#include "orvex_hardware/devices/settings.hpp"

namespace {

using namespace orvex_hardware;
using namespace orvex_hardware::devices;

// Checks the number reader used for device lines against a table of accepted and refused texts,
// its separate FromUtf8Error for bytes that are not UTF-8, the position reader that refuses values
// that are not finite, and the five-decimal multiplier text under a comma-decimal locale. Each
// table row runs parse_number on its own, and every refused row must carry the one error text
// "Invalid floating point number".
constexpr double kInf = std::numeric_limits<double>::infinity();

// One row: the text and the double it must give, or no value when parsing must fail.
struct NumberCase {
    std::string text;
    std::optional<double> value;  // nothing: "Invalid floating point number"
};

// Overflow reads as infinity (1e400) and underflow as zero (1e-400). A zero mantissa stays 0 even
// under an exponent far beyond range. Whitespace, commas, hex, digit separators, an embedded NUL
// and non-ASCII digits are all refused.
TEST(ParseNumber, FollowsTheGrammar) {
    const NumberCase cases[] = {
        {"12.5", 12.5},
        {"-3.000", -3.0},
        {"+1.5", 1.5},
        {"1.", 1.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"007", 7.0},
        {"1e3", 1000.0},
        {"1E+3", 1000.0},
        {"2.5e-3", 0.0025},
        {".5E1", 5.0},
        {"0", 0.0},
        {"inf", kInf},
        {"-Infinity", -kInf},
        {"+INF", kInf},
        {"1e400", kInf},
        {"-1e400", -kInf},
        {"1e-400", 0.0},
        {"0.0000e99999999999", 0.0},
        {"", std::nullopt},
        {".", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1.5.2", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1,5", std::nullopt},
        {"0x1A", std::nullopt},
        {"++1", std::nullopt},
        {"1e5.0", std::nullopt},
        {"infinite", std::nullopt},
        {"nan(1)", std::nullopt},
        {"1_000", std::nullopt},
        {std::string("1\0", 2), std::nullopt},
        {"\xd9\xa1", std::nullopt},  // ARABIC-INDIC DIGIT ONE is UTF-8, but no digit here
    };
    for (const auto& row : cases) {
        SCOPED_TRACE("\"" + row.text + "\"");
        const auto got = parse_number(row.text);
        if (row.value) {
            ASSERT_TRUE(got.has_value()) << debug_form(got.error());
            // Exact equality, since each expected value is the double that its text denotes.
            EXPECT_EQ(*got, *row.value);
        } else {
            ASSERT_FALSE(got.has_value());
            EXPECT_EQ(got.error(), SerialError(SerialParseError{"Invalid floating point number"}));
        }
    }
    // NaN never equals itself, so these are checked with isnan instead of in the table; any sign
    // and case is read, while "nan(1)" above is refused.
    for (const char* nan : {"nan", "NaN", "-nan", "+NAN"}) {
        const auto got = parse_number(nan);
        ASSERT_TRUE(got.has_value()) << nan;
        EXPECT_TRUE(std::isnan(*got)) << nan;
    }
}

TEST(ParseNumber, BytesThatAreNotUtf8) {
    const auto got = parse_number("1.\xff");
    ASSERT_FALSE(got.has_value());
    const auto* error = std::get_if<FromUtf8Error>(&got.error());
    ASSERT_NE(error, nullptr);
    // valid_up_to counts the two bytes "1." before the 0xFF, and bytes keeps the whole input.
    EXPECT_EQ(error->valid_up_to, 2u);
    EXPECT_EQ(error->bytes, (std::vector<std::uint8_t>{'1', '.', 0xFF}));
}

TEST(ParsePositionValue, RefusesWhatIsNotFinite) {
    // "1e999" overflows to infinity, so it is refused like the spelled-out infinities and with the
    // same text as a malformed number.
    for (const char* text : {"nan", "-NaN", "inf", "-infinity", "1e999"}) {
        const auto got = parse_position_value(text);
        ASSERT_FALSE(got.has_value()) << text;
        EXPECT_EQ(got.error(), SerialError(SerialParseError{"Invalid floating point number"}))
            << text;
    }
    EXPECT_EQ(parse_position_value("-0.25").value(), -0.25);
}

// A locale whose decimal point is a comma, as in much of Europe.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(NumbersIgnoreTheLocale, ReadingAndWriting) {
    // Both the C++ global locale and, where the system has one of the listed locales, the C
    // library's LC_NUMERIC are switched to comma decimals; if none is installed, only the C++ side
    // changes.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // The C library's own idea of the decimal point, where a comma locale is installed.
    const std::string c_locale = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            break;
        }
    }
    // A point is read and a comma refused, whatever either locale says.
    EXPECT_EQ(parse_number("1.23456").value(), 1.23456);
    EXPECT_FALSE(parse_number("1,23456").has_value());
    EXPECT_EQ(format_linear_multiplier(1.0), "1.00000");
    // Five decimals with rounding: 1.234567 becomes "1.23457", and 12.0 keeps both integer digits.
    EXPECT_EQ(format_linear_multiplier(1.234567), "1.23457");
    EXPECT_EQ(format_linear_multiplier(0.5), "0.50000");
    EXPECT_EQ(format_linear_multiplier(12.0), "12.00000");
    // Restored in reverse order of the changes, from a saved copy of the name, since the string
    // setlocale returns may be overwritten by later calls.
    std::setlocale(LC_NUMERIC, c_locale.c_str());
    std::locale::global(previous);
}

}  // namespace
