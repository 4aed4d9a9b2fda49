/*
 * Formats a double as the shortest decimal text that reads back as the same value, choosing plain
 * or scientific notation from where the decimal point falls. NaN, the infinities and both zeros
 * get fixed strings. Every other value is split by shortest_decimal into sign, digits and
 * exponent, and plain or scientific then lays the digits out.
 */
#include "platform/core/float_format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace platform {

namespace {

// Example: 1234.5 has the digits "12345" and the exponent 4.
struct Decimal {
    bool negative = false;
    std::string digits;  // significant digits, no leading or trailing zeros (at least one digit)
    int exponent = 0;    // value = 0.d1d2d3... x 10^exponent
};

// Parses the shortest scientific form that to_chars produces: 1234.5 becomes "1.2345e+03", giving
// the digits "12345" and the exponent 3 + 1 = 4.
Decimal shortest_decimal(double value) {
    std::array<char, 64> buffer{};
    // Scientific shortest form: "-d.ddde+XX"
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                   std::chars_format::scientific);
    (void)ec;
    std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    Decimal decimal;
    if (!text.empty() && text.front() == '-') {
        decimal.negative = true;
        text.remove_prefix(1);
    }
    const auto e_pos = text.find('e');
    for (char c : text.substr(0, e_pos)) {
        if (c != '.')
            decimal.digits.push_back(c);
    }
    int sci_exponent = 0;
    const auto exponent_text = text.substr(e_pos + 1);
    std::from_chars(exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0),
                    exponent_text.data() + exponent_text.size(), sci_exponent);
    while (decimal.digits.size() > 1 && decimal.digits.back() == '0')
        decimal.digits.pop_back();
    decimal.exponent = sci_exponent + 1;
    return decimal;
}

// Example: with digits "12" and exponent -3 the result is "0.00012". With digits "1" and exponent
// 3 it is "100.0".
std::string plain(const Decimal& d) {
    std::string out;
    const int length = static_cast<int>(d.digits.size());
    if (d.exponent <= 0) {
        out = "0.";
        out.append(static_cast<std::size_t>(-d.exponent), '0');
        out += d.digits;
    } else if (d.exponent >= length) {
        out = d.digits;
        out.append(static_cast<std::size_t>(d.exponent - length), '0');
        out += ".0";
    } else {
        out = d.digits.substr(0, static_cast<std::size_t>(d.exponent));
        out += '.';
        out += d.digits.substr(static_cast<std::size_t>(d.exponent));
    }
    return out;
}

// With digits "12345" and exponent 4 the result is "1.2345e3". There is no '+' sign and no zero
// padding in the exponent.
std::string scientific(const Decimal& d) {
    std::string out(1, d.digits.front());
    if (d.digits.size() > 1) {
        out += '.';
        out += d.digits.substr(1);
    }
    out += 'e';
    out += std::to_string(d.exponent - 1);
    return out;
}

}  // namespace

std::string format_shortest(double value, FloatStyle style) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    if (value == 0.0)
        return std::signbit(value) ? "-0.0" : "0.0";

    const Decimal d = shortest_decimal(value);
    // d.exponent is the position of the decimal point relative to the first digit.
    const int lowest_plain = style == FloatStyle::Debug ? -4 : -5;
    // Debug writes 0.0001 (exponent -3) plainly and 0.00001 (exponent -4) as "1e-5". The other
    // style still writes 0.00001 plainly. Up to 1e15 (exponent 16) the text is plain; 1e16 becomes
    // "1e16".
    const bool use_plain = d.exponent > lowest_plain && d.exponent <= 16;
    std::string body = use_plain ? plain(d) : scientific(d);
    return d.negative ? "-" + body : body;
}

}  // namespace platform
