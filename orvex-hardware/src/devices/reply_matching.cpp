/*
 * Matches reply lines against fixed prefix patterns whose '#' bytes each capture one byte, maps an
 * axis digit to an index, and builds the linear-multiplier reply parser on top of these.
 */
#include "reply_matching.hpp"

#include "orvex_hardware/devices/number.hpp"
#include "orvex_hardware/devices/settings.hpp"

namespace orvex_hardware::devices {

std::optional<PatternMatch> match_pattern(std::string_view line, std::string_view pattern) {
    if (line.size() < pattern.size()) {
        return std::nullopt;
    }
    PatternMatch match;
    std::size_t captured = 0;
    // Each '#' takes exactly one line byte; all of them are counted but only the first two are
    // kept. Every other byte must be equal, so "Axis 2 is" matched against "Axis # is" captures
    // '2'. The size check above keeps line[i] in range.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == kAnyByte) {
            if (captured < match.captured.size()) {
                match.captured[captured] = line[i];
            }
            ++captured;
        } else if (pattern[i] != line[i]) {
            return std::nullopt;
        }
    }
    match.rest = line.substr(pattern.size());
    return match;
}

std::optional<PatternMatch> match_first(std::string_view line,
                                        std::initializer_list<std::string_view> patterns) {
    // Patterns are tried in list order, so a pattern that is a prefix of a later one takes the
    // lines of both.
    for (std::string_view pattern : patterns) {
        if (auto match = match_pattern(line, pattern)) {
            return match;
        }
    }
    return std::nullopt;
}

std::optional<std::uint8_t> axis_index_of(char digit, char highest_digit) {
    if (digit < '1' || digit > highest_digit) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(digit - '1');
}

ParseResult<AxisValue<double>> parse_multiplier_reply(
    std::string_view line, std::initializer_list<std::string_view> patterns,
    std::size_t shortest_rejected_length, const AxisReplyTexts& texts) {
    using Answer = std::optional<AxisValue<double>>;
    if (line.size() <= shortest_rejected_length) {
        return Answer{};
    }
    const auto match = match_first(line, patterns);
    if (!match) {
        return Answer{};
    }
    const auto axis = axis_index_of(match->captured[0], texts.highest_axis_digit);
    if (!axis) {
        return platform::err(parse_error(texts.axis_error));
    }
    // The last byte is dropped unread, so the rest "1.5." becomes "1.5". An empty rest stays empty
    // and fails as a number.
    std::string_view number = match->rest;
    if (!number.empty()) {
        number.remove_suffix(1);
    }
    auto value = parse_number(number);
    if (!value) {
        return platform::err(std::move(value).error());
    }
    // The negated test also refuses NaN, because both comparisons with NaN are false.
    if (!(*value > kLinearMultiplierLowerBound && *value < kLinearMultiplierUpperBound)) {
        return platform::err(parse_error(texts.value_error));
    }
    return Answer{AxisValue<double>{*axis, *value}};
}

}  // namespace orvex_hardware::devices
