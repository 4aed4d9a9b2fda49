/*
 * Parses a whole string as a decimal floating-point number without depending on the locale, and
 * returns nothing unless the entire text matches. read_decimal_text splits off a sign and accepts
 * inf, infinity and nan in any letter case. It then checks the digits, an optional fraction and an
 * optional exponent by hand before handing the unsigned body to std::from_chars. When the
 * conversion reports a value out of range, magnitude_is_large estimates the order of magnitude
 * from the same digit spans to choose between infinity and zero.
 */
#include "decimal_text.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace orvex_hardware::devices {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// lower_word must already be lower case. Only the ASCII upper-case letters of text are folded, so
// "INF" matches "inf".
bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
    if (text.size() != lower_word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != lower_word[i]) {
            return false;
        }
    }
    return true;
}

std::size_t count_digits(std::string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && is_digit(text[end])) {
        ++end;
    }
    return end - from;
}

// The decimal exponent of the leading significant digit, saturated, used only to tell an
// overflow from an underflow when the conversion reports a value out of range.
bool magnitude_is_large(std::string_view integer_digits, std::string_view fraction_digits,
                        std::string_view exponent_text) {
    std::int64_t exponent = 0;
    bool negative_exponent = false;
    if (!exponent_text.empty() && (exponent_text.front() == '+' || exponent_text.front() == '-')) {
        negative_exponent = exponent_text.front() == '-';
        exponent_text.remove_prefix(1);
    }
    // Capping at 2^40 keeps a long run of exponent digits from overflowing int64 while staying far
    // beyond any double's range.
    constexpr std::int64_t kSaturation = std::int64_t{1} << 40;
    for (char c : exponent_text) {
        exponent = std::min(kSaturation, exponent * 10 + (c - '0'));
    }
    if (negative_exponent) {
        exponent = -exponent;
    }
    std::size_t first = integer_digits.find_first_not_of('0');
    if (first != std::string_view::npos) {
        // The leading digit stands at 10^(exponent + count - 1), so a positive sum means a
        // magnitude of at least 1. Example: "123e400" gives 403 (large); "5e-400" gives -399
        // (small).
        return exponent + static_cast<std::int64_t>(integer_digits.size() - first) > 0;
    }
    std::size_t leading_zeros = fraction_digits.find_first_not_of('0');
    if (leading_zeros == std::string_view::npos) {
        return false;  // zero is never out of range, but stay on the safe side
    }
    // The first nonzero fraction digit stands at 10^(exponent - leading_zeros - 1). Example:
    // "0.5e400" gives 400 (large); "0.001e-400" gives -402 (small).
    return exponent - static_cast<std::int64_t>(leading_zeros) > 0;
}

}  // namespace

std::optional<double> read_decimal_text(std::string_view text) {
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    const double sign = negative ? -1.0 : 1.0;
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
        return sign * std::numeric_limits<double>::infinity();
    }
    if (equals_ignoring_case(body, "nan")) {
        // NaN ignores the sign, so "-nan" gives the same quiet NaN as "nan".
        return std::numeric_limits<double>::quiet_NaN();
    }

    std::size_t position = 0;
    const std::size_t integer_count = count_digits(body, position);
    std::string_view integer_digits = body.substr(0, integer_count);
    position += integer_count;
    std::string_view fraction_digits;
    if (position < body.size() && body[position] == '.') {
        ++position;
        const std::size_t fraction_count = count_digits(body, position);
        fraction_digits = body.substr(position, fraction_count);
        position += fraction_count;
    }
    // At least one digit is needed on one side of the point. "5." and ".5" pass, while ".", "" and
    // a lone "+" do not.
    if (integer_digits.empty() && fraction_digits.empty()) {
        return std::nullopt;
    }
    std::string_view exponent_text;
    if (position < body.size() && (body[position] == 'e' || body[position] == 'E')) {
        std::size_t exponent_start = position + 1;
        std::size_t digits_start = exponent_start;
        if (digits_start < body.size() &&
            (body[digits_start] == '+' || body[digits_start] == '-')) {
            ++digits_start;
        }
        const std::size_t exponent_count = count_digits(body, digits_start);
        // An 'e' with no digits after it, as in "1e" or "1e+", rejects the whole text instead of
        // ending the number before the 'e'.
        if (exponent_count == 0) {
            return std::nullopt;
        }
        exponent_text = body.substr(exponent_start, digits_start + exponent_count - exponent_start);
        position = digits_start + exponent_count;
    }
    // Any byte left over, including trailing whitespace, rejects the text.
    if (position != body.size()) {
        return std::nullopt;
    }

    // The text now follows the grammar; std::from_chars converts it exactly and never looks
    // at the locale. It does not take a leading '+', which is why the sign was split off.
    double magnitude = 0.0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), magnitude,
                                              std::chars_format::general);
    // Example: "1e400" is out of range and becomes infinity, and "1e-400" becomes 0.0 if it is
    // reported out of range. The sign is applied afterwards, so "-1e400" gives negative infinity.
    if (error == std::errc::result_out_of_range) {
        magnitude = magnitude_is_large(integer_digits, fraction_digits, exponent_text)
                        ? std::numeric_limits<double>::infinity()
                        : 0.0;
    } else if (error != std::errc{} || end != body.data() + body.size()) {
        return std::nullopt;
    }
    return sign * magnitude;
}

}  // namespace orvex_hardware::devices
