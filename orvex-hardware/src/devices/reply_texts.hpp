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
inline constexpr std::string_view echo_mode_is = "Echo Mode = ";
inline constexpr std::string_view echo_mode_now = "Echo Mode now set to ";
inline constexpr std::string_view output_mode_is = "Output Mode = ";
inline constexpr std::string_view output_mode_now = "Output Mode now set to ";
inline constexpr std::string_view delimiter_is = "Delimiter = ";
inline constexpr std::string_view delimiter_now = "Delimiter now set to ";
inline constexpr std::string_view terminator_is = "Terminator = ";
inline constexpr std::string_view terminator_now = "Terminator now set to ";
inline constexpr std::string_view record_marker_is = "Serial Record Marker is ";
inline constexpr std::string_view record_marker_now = "Serial Record Marker is now ";
inline constexpr std::string_view units_is = "Axis # reports position ";
inline constexpr std::string_view units_is_wide = "Axis # reports position  ";
inline constexpr std::string_view scale_direction_is = "Scale direction for axis # is ";
inline constexpr std::string_view long_scale_head = "Long scale operation for axis ";
inline constexpr std::string_view long_abs_scale_head = "Long ABS scale operation for axis ";
inline constexpr std::string_view long_scale_is = "Long scale operation for axis # is ";
inline constexpr std::string_view long_abs_scale_is = "Long ABS scale operation for axis # is ";
inline constexpr std::string_view display_resolution_is = "Axis # Resolution is ";
inline constexpr std::string_view multiplier_is = "Axis # linear multiplier value is ";
inline constexpr std::string_view multiplier_now = "Axis # linear multiplier value now ";
inline constexpr std::string_view status_head = "Axis Status: ";

// Value texts of the receiver and the multiplexer.
inline constexpr std::array<ValueText<EchoMode>, 2> echo_mode{{
    {"on.", EchoMode::On},
    {"off.", EchoMode::Off},
}};
inline constexpr std::array<ValueText<SerialRecordMarker>, 2> record_marker{{
    {"on.", SerialRecordMarker::On},
    {"off.", SerialRecordMarker::Off},
}};
inline constexpr std::array<ValueText<OutputMode>, 4> output_mode{{
    {"0.", OutputMode::Mode0},
    {"1.", OutputMode::Mode1},
    {"2.", OutputMode::Mode2},
    {"3.", OutputMode::Mode3},
}};
inline constexpr std::array<ValueText<Delimiter>, 3> delimiter{{
    {"<tab>.", Delimiter::Tab},
    {"<space>.", Delimiter::Space},
    {",.", Delimiter::Comma},
}};
inline constexpr std::array<ValueText<Terminator>, 6> terminator{{
    {"<CR/LF>.", Terminator::CrLf},
    {"<CR>.", Terminator::Cr},
    {"<LF/CR>.", Terminator::LfCr},
    {"<CR/CR>.", Terminator::CrCr},
    {";.", Terminator::Semicolon},
    {"*.", Terminator::Asterisk},
}};
inline constexpr std::array<ValueText<LongScaleUsage>, 2> long_scale_usage{{
    {"Enabled.", LongScaleUsage::Enabled},
    {"Disabled.", LongScaleUsage::Disabled},
}};
inline constexpr std::array<ValueText<ScaleDirection>, 2> scale_direction{{
    {"0.", ScaleDirection::Direction0},
    {"1.", ScaleDirection::Direction1},
}};
inline constexpr std::array<ValueText<DisplayResolution>, 5> display_resolution{{
    {"0.", DisplayResolution::Resolution0},
    {"1.", DisplayResolution::Resolution1},
    {"2.", DisplayResolution::Resolution2},
    {"3.", DisplayResolution::Resolution3},
    {"4.", DisplayResolution::Resolution4},
}};

}  // namespace orvex_hardware::devices::reply_texts
