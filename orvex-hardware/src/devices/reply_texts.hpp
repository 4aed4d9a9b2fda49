/*
 * Spells out, byte for byte, the prefixes for the '#' pattern matcher and the ValueText tables for
 * value_of that reply lines are compared against. Each value text carries its closing period, so a
 * value must be the whole rest of the line after the prefix.
 */
#pragma once

// Reply forms that more than one family uses. The Rilvane V4 receiver and the Daskel V3
// multiplexer share their value texts (with a closing period); the Rilvane V3 receiver shares
// only some prefixes and keeps its own value texts.

#include <array>
#include <string_view>

#include "orvex_hardware/devices/settings.hpp"
#include "reply_matching.hpp"

namespace orvex_hardware::devices::reply_texts {

// Prefixes. "#" is the axis (or slot) digit.
inline constexpr std::string_view kEchoModeIs = "Echo Mode = ";
inline constexpr std::string_view kEchoModeNow = "Echo Mode now set to ";
inline constexpr std::string_view kOutputModeIs = "Output Mode = ";
inline constexpr std::string_view kOutputModeNow = "Output Mode now set to ";
inline constexpr std::string_view kDelimiterIs = "Delimiter = ";
inline constexpr std::string_view kDelimiterNow = "Delimiter now set to ";
inline constexpr std::string_view kTerminatorIs = "Terminator = ";
inline constexpr std::string_view kTerminatorNow = "Terminator now set to ";
// kRecordMarkerIs is a prefix of kRecordMarkerNow. If it is tried first on a "now" line, the rest
// begins "now " and matches no value text, which gives a value error.
inline constexpr std::string_view kRecordMarkerIs = "Serial Record Marker is ";
inline constexpr std::string_view kRecordMarkerNow = "Serial Record Marker is now ";
// kUnitsIsWide differs only by one more space, so the narrow form matches wide lines too and
// leaves a leading space in the rest.
inline constexpr std::string_view kUnitsIs = "Axis # reports position ";
inline constexpr std::string_view kUnitsIsWide = "Axis # reports position  ";
inline constexpr std::string_view kScaleDirectionIs = "Scale direction for axis # is ";
// The heads stop before the axis digit; the "Is" forms add the '#' placeholder and " is ".
inline constexpr std::string_view kLongScaleHead = "Long scale operation for axis ";
inline constexpr std::string_view kLongAbsScaleHead = "Long ABS scale operation for axis ";
inline constexpr std::string_view kLongScaleIs = "Long scale operation for axis # is ";
inline constexpr std::string_view kLongAbsScaleIs = "Long ABS scale operation for axis # is ";
inline constexpr std::string_view kDisplayResolutionIs = "Axis # Resolution is ";
inline constexpr std::string_view kMultiplierIs = "Axis # linear multiplier value is ";
inline constexpr std::string_view kMultiplierNow = "Axis # linear multiplier value now ";
inline constexpr std::string_view kStatusHead = "Axis Status: ";

// Value texts of the receiver and the multiplexer.
inline constexpr std::array<ValueText<EchoMode>, 2> kEchoMode{{
    {"on.", EchoMode::On},
    {"off.", EchoMode::Off},
}};
inline constexpr std::array<ValueText<SerialRecordMarker>, 2> kRecordMarker{{
    {"on.", SerialRecordMarker::On},
    {"off.", SerialRecordMarker::Off},
}};
// Only modes 0 to 3 have texts, so a reply "4." matches no entry.
inline constexpr std::array<ValueText<OutputMode>, 4> kOutputMode{{
    {"0.", OutputMode::Mode0},
    {"1.", OutputMode::Mode1},
    {"2.", OutputMode::Mode2},
    {"3.", OutputMode::Mode3},
}};
// The comma delimiter reads ",.", which is the delimiter byte followed by the closing period.
inline constexpr std::array<ValueText<Delimiter>, 3> kDelimiter{{
    {"<tab>.", Delimiter::Tab},
    {"<space>.", Delimiter::Space},
    {",.", Delimiter::Comma},
}};
// value_of needs the whole text to be equal, so "<CR>." never matches the start of "<CR/LF>.", and
// the order of the table does not matter.
inline constexpr std::array<ValueText<Terminator>, 6> kTerminator{{
    {"<CR/LF>.", Terminator::CrLf},
    {"<CR>.", Terminator::Cr},
    {"<LF/CR>.", Terminator::LfCr},
    {"<CR/CR>.", Terminator::CrCr},
    {";.", Terminator::Semicolon},
    {"*.", Terminator::Asterisk},
}};
// These texts are capitalised, unlike "on." and "off.", and comparison is case-sensitive.
inline constexpr std::array<ValueText<LongScaleUsage>, 2> kLongScaleUsage{{
    {"Enabled.", LongScaleUsage::Enabled},
    {"Disabled.", LongScaleUsage::Disabled},
}};
// The digit texts repeat those of kOutputMode; the prefix that matched decides which table is
// read.
inline constexpr std::array<ValueText<ScaleDirection>, 2> kScaleDirection{{
    {"0.", ScaleDirection::Direction0},
    {"1.", ScaleDirection::Direction1},
}};
inline constexpr std::array<ValueText<DisplayResolution>, 5> kDisplayResolution{{
    {"0.", DisplayResolution::Resolution0},
    {"1.", DisplayResolution::Resolution1},
    {"2.", DisplayResolution::Resolution2},
    {"3.", DisplayResolution::Resolution3},
    {"4.", DisplayResolution::Resolution4},
}};

}  // namespace orvex_hardware::devices::reply_texts
