/*
 * Decodes JSON values, from the page's invocations and from stored rows, into axis settings,
 * linear configurations, texts and unsigned integers. Anything of the wrong shape is rejected with
 * a message in the JSON layer's usual frames. Enumerations go through `decode_setting` and the
 * shared entry tables. Configurations go through `decode_config`, which accepts an object keyed by
 * name or a four-element array and converts millimetres to metres. The `deserialize_*` functions
 * find the named argument with `detail::argument_member` and wrap any failure with `invalid_args`.
 */
#include "state/decoders.hpp"

#include "platform/core/float_format.hpp"
#include "platform/core/quote.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <optional>

namespace scalvue::state {

namespace {

using orvex_hardware::corrections::LengthMM;
using orvex_hardware::corrections::LinearAxisConfiguration;
using orvex_hardware::corrections::RatioCoefficient;

// Every configuration length is scaled by this factor, so an offset of 25.4 in the input is stored
// as `LengthMM{0.0254}`.
constexpr double kMetresPerMillimetre = 0.001;

std::string float_text(double value) {
    return platform::format_shortest(value, platform::FloatStyle::Debug);
}

// How the message names the value it found.
template <class Json>
std::string describe(const Json& value) {
    // Both integer kinds print as "integer", so a 5 reads the same whether the library stored it
    // signed or unsigned. Strings are quoted, so an empty string is still visible in the message.
    switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            return "null";
        case Json::value_t::boolean:
            return fmt::format("boolean `{}`", value.template get<bool>());
        case Json::value_t::number_unsigned:
            return fmt::format("integer `{}`", value.template get<std::uint64_t>());
        case Json::value_t::number_integer:
            return fmt::format("integer `{}`", value.template get<std::int64_t>());
        case Json::value_t::number_float:
            return fmt::format("floating point `{}`", float_text(value.template get<double>()));
        case Json::value_t::string:
            return "string " + platform::quote(value.template get_ref<const std::string&>());
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        case Json::value_t::binary:
            return "byte array";
    }
    // Reached only if the switch misses a `value_t`, which keeps every path returning a text.
    return "value";
}

template <class Json>
std::string invalid_type(const Json& value, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", describe(value), expected);
}

template <class Json>
std::string invalid_value(const Json& value, std::string_view expected) {
    return fmt::format("invalid value: {}, expected {}", describe(value), expected);
}

std::string missing_field(std::string_view field) {
    return fmt::format("missing field `{}`", field);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
    return fmt::format("invalid length {}, expected {}", length, expected);
}

// A JSON number as a finite 64-bit float. JSON text cannot carry inf or NaN, but a value built
// in memory can, and nothing downstream expects one.
template <class Json>
Decoded<double> decode_f64(const Json& value) {
    // Integers also pass `is_number`, so 3 decodes as 3.0.
    if (!value.is_number())
        return platform::err(invalid_type(value, "f64"));
    const double number = value.template get<double>();
    // A NaN or an infinity fails as an invalid value, not as an invalid type.
    if (!std::isfinite(number))
        return platform::err(invalid_value(value, "a finite f64"));
    return number;
}

// The pivot distance: null means absent.
template <class Json>
Decoded<std::optional<double>> decode_optional_f64(const Json& value) {
    // A null pivot gives an empty optional, not an error. Any other value must be a finite number.
    if (value.is_null())
        return std::optional<double>();
    auto number = decode_f64(value);
    if (!number)
        return platform::err(std::move(number).error());
    return std::optional<double>(*number);
}

LinearAxisConfiguration from_millimetres(double offset, double datum_preset, double scale,
                                         std::optional<double> pivot) {
    // The three lengths are multiplied by 0.001, so an offset of 2 and a datum of 10 become 0.002
    // and 0.01. The scale is a plain ratio and is not converted.
    LinearAxisConfiguration config{
        LengthMM{offset * kMetresPerMillimetre},
        LengthMM{datum_preset * kMetresPerMillimetre},
        RatioCoefficient{scale},
        std::nullopt,
    };
    // The pivot stays nullopt unless one is given, and when present it is converted the same way
    // as the other lengths.
    if (pivot)
        config.angle_gage_pivot_distance = LengthMM{*pivot * kMetresPerMillimetre};
    return config;
}

template <class Json>
Decoded<LinearAxisConfiguration> decode_config_object(const Json& object) {
    std::optional<double> offset;
    std::optional<double> datum_preset;
    std::optional<double> scale;
    std::optional<double> pivot;
    // Members are read in the object's order. Unknown keys are skipped, and the first bad number
    // stops the loop with its error.
    for (auto member = object.begin(); member != object.end(); ++member) {
        const std::string& key = member.key();
        // Points at the slot to fill, so the three required numbers share one decoding branch.
        std::optional<double>* target = key == "offset"        ? &offset
                                        : key == "datumPreset" ? &datum_preset
                                        : key == "scale"       ? &scale
                                                               : nullptr;
        if (target != nullptr) {
            auto number = decode_f64(member.value());
            if (!number)
                return platform::err(std::move(number).error());
            *target = *number;
        } else if (key == "angleGagePivotDistance") {
            auto number = decode_optional_f64(member.value());
            if (!number)
                return platform::err(std::move(number).error());
            pivot = *number;
        }
    }
    // The required fields are checked in this fixed order after the loop, so an object missing
    // both `offset` and `scale` reports `offset`.
    if (!offset)
        return platform::err(missing_field("offset"));
    if (!datum_preset)
        return platform::err(missing_field("datumPreset"));
    if (!scale)
        return platform::err(missing_field("scale"));
    return from_millimetres(*offset, *datum_preset, *scale, pivot);
}

template <class Json>
Decoded<LinearAxisConfiguration> decode_config_array(const Json& array) {
    constexpr std::string_view kExpected = "struct LinearAxisConfiguration with 4 elements";
    // Elements 0 to 2 must be finite numbers. A shorter array fails at the first missing index
    // with its actual length: `[1, 2]` gives "invalid length 2, expected struct
    // LinearAxisConfiguration with 4 elements".
    double numbers[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        if (i >= array.size())
            return platform::err(invalid_length(array.size(), kExpected));
        auto number = decode_f64(array[i]);
        if (!number)
            return platform::err(std::move(number).error());
        numbers[i] = *number;
    }
    // The fourth element must be present but may be null.
    if (array.size() < 4)
        return platform::err(invalid_length(array.size(), kExpected));
    auto pivot = decode_optional_f64(array[3]);
    if (!pivot)
        return platform::err(std::move(pivot).error());
    // Extra elements are checked only after the first four have decoded, so `[1, "x", 3, null, 5]`
    // reports the type error of "x" rather than the length.
    if (array.size() > 4) {
        return platform::err(invalid_length(array.size(), "fewer elements in array"));
    }
    return from_millimetres(numbers[0], numbers[1], numbers[2], *pivot);
}

template <class Json>
Decoded<LinearAxisConfiguration> decode_config(const Json& value) {
    if (value.is_object())
        return decode_config_object(value);
    if (value.is_array())
        return decode_config_array(value);
    // Anything other than an object or an array, such as a number or a string, is an invalid type.
    return platform::err(invalid_type(value, "struct LinearAxisConfiguration"));
}

template <AxisSetting E>
std::string unknown_variant(std::string_view text) {
    // Builds the list of accepted texts in entry order, each in backticks and separated by commas.
    std::string accepted;
    for (const auto& entry : enum_entries<E>()) {
        if (!accepted.empty())
            accepted += ", ";
        accepted += fmt::format("`{}`", entry.text);
    }
    return fmt::format("unknown variant `{}`, expected one of {}", text, accepted);
}

template <AxisSetting E>
Decoded<E> decode_setting(const nlohmann::json& value) {
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (auto decoded = from_text<E>(text))
            return *decoded;
        return platform::err(unknown_variant<E>(text));
    }
    // The object form needs exactly one key with a null value. `{"mm": null}` decodes to
    // `Millimeters`, `{"mm": 1}` fails with "expected unit", and `{}` or an object with two keys
    // fails with "map with a single key".
    if (value.is_object()) {
        if (value.size() != 1) {
            return platform::err(invalid_value(value, "map with a single key"));
        }
        const auto member = value.begin();
        const auto decoded = from_text<E>(member.key());
        if (!decoded)
            return platform::err(unknown_variant<E>(member.key()));
        if (!member.value().is_null())
            return platform::err(invalid_type(member.value(), "unit"));
        return *decoded;
    }
    return platform::err(invalid_type(value, "string or map"));
}

template <class T>
Decoded<T> decode_unsigned(const nlohmann::json& value, std::string_view type_name) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // The bound is checked in 64 bits before the narrowing cast, so 256 as a `u8` fails
        // instead of wrapping to 0.
        if (number > std::numeric_limits<T>::max()) {
            return platform::err(invalid_value(value, type_name));
        }
        return static_cast<T>(number);
    }
    // Floats match neither branch and fail as an invalid type, so 1.0 is rejected even where 1 is
    // accepted.
    if (value.is_number_integer()) {
        // A signed value: built in memory, or negative from the parser.
        const auto number = value.get<std::int64_t>();
        // Negatives are rejected first, so the cast to an unsigned type only ever sees values of
        // zero or more.
        if (number < 0 || static_cast<std::uint64_t>(number) > std::numeric_limits<T>::max()) {
            return platform::err(invalid_value(value, type_name));
        }
        return static_cast<T>(number);
    }
    return platform::err(invalid_type(value, type_name));
}

}  // namespace

Decoded<Units> decode_units(const nlohmann::json& value) {
    return decode_setting<Units>(value);
}

Decoded<Precision> decode_precision(const nlohmann::json& value) {
    return decode_setting<Precision>(value);
}

Decoded<FractionalMode> decode_fractional_mode(const nlohmann::json& value) {
    return decode_setting<FractionalMode>(value);
}

Decoded<LinearAxisConfiguration> decode_linear_config(const nlohmann::json& value) {
    return decode_config(value);
}

Decoded<LinearAxisConfiguration> decode_linear_config(const nlohmann::ordered_json& value) {
    return decode_config(value);
}

Decoded<std::string> decode_text(const nlohmann::json& value) {
    if (!value.is_string())
        return platform::err(invalid_type(value, "a string"));
    return value.get<std::string>();
}

Decoded<std::uint64_t> decode_usize(const nlohmann::json& value) {
    return decode_unsigned<std::uint64_t>(value, "usize");
}

Decoded<std::uint32_t> decode_u32(const nlohmann::json& value) {
    return decode_unsigned<std::uint32_t>(value, "u32");
}

Decoded<std::uint8_t> decode_u8(const nlohmann::json& value) {
    return decode_unsigned<std::uint8_t>(value, "u8");
}

namespace detail {

platform::Result<const nlohmann::json*, std::string> argument_member(const nlohmann::json& payload,
                                                                     std::string_view command,
                                                                     std::string_view key) {
    // A binary payload has no keys, so it gets its own message instead of the missing-key one.
    if (payload.is_binary()) {
        return platform::err(fmt::format(
            "command {} expected a value for key {} but the IPC call used a bytes payload", command,
            key));
    }
    if (payload.is_object()) {
        // A payload that is neither binary nor an object, such as an array or null, falls through
        // to the missing-key message.
        const auto member = payload.find(std::string(key));
        if (member != payload.end())
            return &*member;
    }
    return platform::err(fmt::format("command {} missing required key {}", command, key));
}

std::string invalid_args(std::string_view command, std::string_view key, std::string_view message) {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command, message);
}

}  // namespace detail

Decoded<Units> deserialize_units(const nlohmann::json& payload, std::string_view command,
                                 std::string_view key) {
    // Each `deserialize_*` wraps its decoder in a lambda, so the return type of
    // `deserialize_argument` is deduced from that decoder's `Decoded` type.
    return deserialize_argument(payload, command, key,
                                [](const nlohmann::json& value) { return decode_units(value); });
}

Decoded<Precision> deserialize_precision(const nlohmann::json& payload, std::string_view command,
                                         std::string_view key) {
    return deserialize_argument(
        payload, command, key, [](const nlohmann::json& value) { return decode_precision(value); });
}

Decoded<FractionalMode> deserialize_fractional_mode(const nlohmann::json& payload,
                                                    std::string_view command,
                                                    std::string_view key) {
    return deserialize_argument(payload, command, key, [](const nlohmann::json& value) {
        return decode_fractional_mode(value);
    });
}

Decoded<LinearAxisConfiguration> deserialize_linear_config_argument(const nlohmann::json& payload,
                                                                    std::string_view command,
                                                                    std::string_view key) {
    return deserialize_argument(payload, command, key, [](const nlohmann::json& value) {
        return decode_linear_config(value);
    });
}

Decoded<std::string> deserialize_text_argument(const nlohmann::json& payload,
                                               std::string_view command, std::string_view key) {
    return deserialize_argument(payload, command, key,
                                [](const nlohmann::json& value) { return decode_text(value); });
}

}  // namespace scalvue::state
