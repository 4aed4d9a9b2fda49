#pragma once

// Building blocks of the reply parsers: exact, case-sensitive byte comparison of fixed prefixes
// and value texts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "orvex_hardware/devices/reply.hpp"

namespace orvex_hardware::devices {

// In a prefix pattern this byte stands for exactly one byte of the line (an axis or slot
// digit); no device text contains it.
inline constexpr char kAnyByte = '#';

struct PatternMatch {
    // The bytes the placeholders stood for, in order.
    std::array<char, 2> captured{};
    // The line after the pattern.
    std::string_view rest;
};

// The match when `line` begins with `pattern`.
std::optional<PatternMatch> match_pattern(std::string_view line, std::string_view pattern);

// The first of `patterns` that the line begins with.
std::optional<PatternMatch> match_first(std::string_view line,
                                        std::initializer_list<std::string_view> patterns);

template <class T>
struct ValueText {
    std::string_view text;
    T value;
};

template <class T, std::size_t N>
std::optional<T> value_of(std::string_view text, const std::array<ValueText<T>, N>& table) {
    for (const auto& entry : table) {
        if (entry.text == text) {
            return entry.value;
        }
    }
    return std::nullopt;
}

inline SerialError parse_error(const char* message) {
    return SerialParseError{message};
}

// The axis index of an axis digit "1" up to `highest_digit`.
std::optional<std::uint8_t> axis_index_of(char digit, char highest_digit);

// A reply made of one of `prefixes` (tried in order) and exactly one of the value texts.
template <class T, std::size_t N>
ParseResult<T> parse_setting_reply(std::string_view line,
                                   std::initializer_list<std::string_view> prefixes,
                                   const std::array<ValueText<T>, N>& values, const char* error) {
    const auto match = match_first(line, prefixes);
    if (!match) {
        return std::optional<T>{};
    }
    if (auto value = value_of(match->rest, values)) {
        return std::optional<T>{*value};
    }
    return platform::err(parse_error(error));
}

struct AxisReplyTexts {
    // "1" up to this digit are axes.
    char highest_axis_digit;
    const char* axis_error;
    const char* value_error;
};

// A per-axis reply: one of the prefix patterns (whose first placeholder is the axis digit), the
// axis digit tested first, then exactly one of the value texts.
template <class T, std::size_t N>
ParseResult<AxisValue<T>> parse_axis_reply(std::string_view line,
                                           std::initializer_list<std::string_view> patterns,
                                           const std::array<ValueText<T>, N>& values,
                                           const AxisReplyTexts& texts) {
    const auto match = match_first(line, patterns);
    if (!match) {
        return std::optional<AxisValue<T>>{};
    }
    const auto axis = axis_index_of(match->captured[0], texts.highest_axis_digit);
    if (!axis) {
        return platform::err(parse_error(texts.axis_error));
    }
    if (auto value = value_of(match->rest, values)) {
        return std::optional<AxisValue<T>>{AxisValue<T>{*axis, *value}};
    }
    return platform::err(parse_error(texts.value_error));
}

// The linear-multiplier reply shared by the receiver and the multiplexer: lines of at most
// `shortest_rejected_length` bytes are not this reply; the number is the rest of the line
// without its last byte (the closing period, whatever it is), believed only strictly between
// the multiplier bounds.
ParseResult<AxisValue<double>> parse_multiplier_reply(
    std::string_view line, std::initializer_list<std::string_view> patterns,
    std::size_t shortest_rejected_length, const AxisReplyTexts& texts);

}  // namespace orvex_hardware::devices
