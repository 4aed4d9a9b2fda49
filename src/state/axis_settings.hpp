#pragma once

// How an axis is shown: its unit, its decimals and its fractional display of imperial lengths.
// Each value has one text, shared by the JSON form, the database rows and the argument decoders.

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scalvue::state {

// `Degrees` makes an axis angular; every other unit makes it linear.
enum class Units : std::uint8_t { Inches, Feet, Millimeters, Degrees };

enum class Precision : std::uint8_t { OneDp, TwoDp, ThreeDp };

enum class FractionalMode : std::uint8_t {
    Decimal,
    Sixteenths,
    SixteenthsSimplified,
    ThirtySeconds,
    SixtyFourths,
};

// One value with its wire text and its debug (variant) name.
template <class E>
struct EnumEntry {
    E value;
    std::string_view text;
    std::string_view name;
};

// The entries in declaration order; decoders list the accepted texts in this order.
inline constexpr std::array<EnumEntry<Units>, 4> kUnitsEntries{{
    {Units::Inches, "in", "Inches"},
    {Units::Feet, "ft", "Feet"},
    {Units::Millimeters, "mm", "Millimeters"},
    {Units::Degrees, "degrees", "Degrees"},
}};

inline constexpr std::array<EnumEntry<Precision>, 3> kPrecisionEntries{{
    {Precision::OneDp, "1dp", "OneDp"},
    {Precision::TwoDp, "2dp", "TwoDp"},
    {Precision::ThreeDp, "3dp", "ThreeDp"},
}};

inline constexpr std::array<EnumEntry<FractionalMode>, 5> kFractionalModeEntries{{
    {FractionalMode::Decimal, "decimal", "Decimal"},
    {FractionalMode::Sixteenths, "16ths", "Sixteenths"},
    {FractionalMode::SixteenthsSimplified, "16ths_simplified", "SixteenthsSimplified"},
    {FractionalMode::ThirtySeconds, "32nds", "ThirtySeconds"},
    {FractionalMode::SixtyFourths, "64ths", "SixtyFourths"},
}};

template <class E>
concept AxisSetting =
    std::same_as<E, Units> || std::same_as<E, Precision> || std::same_as<E, FractionalMode>;

template <AxisSetting E>
constexpr const auto& enum_entries();
template <>
constexpr const auto& enum_entries<Units>() {
    return kUnitsEntries;
}
template <>
constexpr const auto& enum_entries<Precision>() {
    return kPrecisionEntries;
}
template <>
constexpr const auto& enum_entries<FractionalMode>() {
    return kFractionalModeEntries;
}

// The wire text ("mm", "3dp", "16ths_simplified").
template <AxisSetting E>
constexpr std::string_view to_text(E value) {
    for (const auto& entry : enum_entries<E>()) {
        if (entry.value == value)
            return entry.text;
    }
    return {};
}

// The debug form: the variant name ("Millimeters", "ThreeDp", "SixteenthsSimplified").
template <AxisSetting E>
std::string debug_form(E value) {
    for (const auto& entry : enum_entries<E>()) {
        if (entry.value == value)
            return std::string(entry.name);
    }
    return {};
}

// Exact match, case included: "MM" is not "mm".
template <AxisSetting E>
constexpr std::optional<E> from_text(std::string_view text) {
    for (const auto& entry : enum_entries<E>()) {
        if (entry.text == text)
            return entry.value;
    }
    return std::nullopt;
}

}  // namespace scalvue::state
