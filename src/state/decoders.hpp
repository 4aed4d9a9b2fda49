#pragma once

// Strict decoders for what the page sends and what the database gives back. A rejected input
// changes nothing: the caller gets the error text and keeps what it had. The messages follow
// the JSON layer's usual frames ("invalid type: string \"x\", expected f64", "missing field
// `offset`", "unknown variant `MM`, expected one of `in`, `ft`, `mm`, `degrees`").

#include "platform/core/result.hpp"
#include "state/axis_settings.hpp"

#include <nlohmann/json.hpp>
#include <orvex_hardware/corrections/linear.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace scalvue::state {

template <class T>
using Decoded = platform::Result<T, std::string>;

// Enumerations: the exact text, or an object with that text as its one key and a null value.
Decoded<Units> decode_units(const nlohmann::json& value);
Decoded<Precision> decode_precision(const nlohmann::json& value);
Decoded<FractionalMode> decode_fractional_mode(const nlohmann::json& value);

// A configuration in millimetres (object by key, or [offset, datumPreset, scale,
// angleGagePivotDistance]) to one in metres (x 0.001).
Decoded<orvex_hardware::corrections::LinearAxisConfiguration> decode_linear_config(
    const nlohmann::json& value);
Decoded<orvex_hardware::corrections::LinearAxisConfiguration> decode_linear_config(
    const nlohmann::ordered_json& value);

// Any JSON string, the empty one included.
Decoded<std::string> decode_text(const nlohmann::json& value);

// Non-negative JSON integers within the type's range; fractions, negatives and texts fail.
Decoded<std::uint64_t> decode_usize(const nlohmann::json& value);
Decoded<std::uint32_t> decode_u32(const nlohmann::json& value);
Decoded<std::uint8_t> decode_u8(const nlohmann::json& value);

// Takes the argument `key` of an invocation's payload and decodes it. Every failure, the key
// lookup's included, is the rejection text "invalid args `<key>` for command `<command>`: ...".
template <class Decode>
auto deserialize_argument(const nlohmann::json& payload, std::string_view command,
                          std::string_view key, Decode decode) -> decltype(decode(payload));

Decoded<Units> deserialize_units(const nlohmann::json& payload, std::string_view command,
                                 std::string_view key);
Decoded<Precision> deserialize_precision(const nlohmann::json& payload, std::string_view command,
                                         std::string_view key);
Decoded<FractionalMode> deserialize_fractional_mode(const nlohmann::json& payload,
                                                    std::string_view command, std::string_view key);
Decoded<orvex_hardware::corrections::LinearAxisConfiguration> deserialize_linear_config_argument(
    const nlohmann::json& payload, std::string_view command, std::string_view key);
Decoded<std::string> deserialize_text_argument(const nlohmann::json& payload,
                                               std::string_view command, std::string_view key);

namespace detail {
// The payload member `key`, or the message of a failed lookup.
platform::Result<const nlohmann::json*, std::string> argument_member(const nlohmann::json& payload,
                                                                     std::string_view command,
                                                                     std::string_view key);
std::string invalid_args(std::string_view command, std::string_view key, std::string_view message);
}  // namespace detail

template <class Decode>
auto deserialize_argument(const nlohmann::json& payload, std::string_view command,
                          std::string_view key, Decode decode) -> decltype(decode(payload)) {
    auto member = detail::argument_member(payload, command, key);
    if (!member)
        return platform::err(detail::invalid_args(command, key, member.error()));
    auto decoded = decode(**member);
    if (!decoded)
        return platform::err(detail::invalid_args(command, key, decoded.error()));
    return decoded;
}

}  // namespace scalvue::state
