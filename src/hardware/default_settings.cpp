/*
 * Builds the fixed settings record for each device family. Each builder makes one axis record,
 * creates the settings with an empty axis array, then copies the axis record into every slot.
 * default_settings picks a builder by family, and any value not handled as V4 or Daskel V3 gets
 * the Rilvane V3 record.
 */
#include "hardware/default_settings.hpp"

namespace scalvue::hardware {

namespace devices = orvex_hardware::devices;

rilvane_v4::RilvaneV4Settings rilvane_v4_default_settings() {
    // One axis record shared by every axis: keyboard delimiters are Enter and then None twice, and
    // output goes to both serial and keyboard.
    const rilvane_v4::RilvaneV4AxisSettings axis{
        .linear_multiplier = 1.0,
        .keyboard_delimiters = {rilvane_v4::KeyboardDelimiter::Enter,
                                rilvane_v4::KeyboardDelimiter::None,
                                rilvane_v4::KeyboardDelimiter::None},
        .display_resolution = devices::DisplayResolution::Resolution3,
        .reported_units = devices::ReportedUnits::DroDefined,
        .output_port = rilvane_v4::OutputPort::SerialAndKeyboard,
        .scale_direction = devices::ScaleDirection::Direction0,
        .long_scale_usage = devices::LongScaleUsage::Disabled,
    };
    rilvane_v4::RilvaneV4Settings settings{
        .axis_settings = {},
        .terminator = devices::Terminator::CrLf,
        .output_mode = devices::OutputMode::Mode3,
        .keyboard_output_mode = rilvane_v4::KeyboardOutputMode::Mode0,
        .delimiter = devices::Delimiter::Tab,
        .echo_mode = devices::EchoMode::On,
        .record_marker = devices::SerialRecordMarker::Off,
    };
    // fill copies the same axis record into every element of the array, whatever its length.
    settings.axis_settings.fill(axis);
    return settings;
}

daskel_v3::DaskelV3Settings daskel_v3_default_settings() {
    // Unlike V4, the units here are fixed to millimetres at Resolution4, with encoder sensitivity
    // and no keyboard fields.
    const daskel_v3::DaskelV3AxisSettings axis{
        .linear_multiplier = 1.0,
        .display_resolution = devices::DisplayResolution::Resolution4,
        .encoder_sensitivity = daskel_v3::EncoderSensitivity::Sensitivity1,
        .reported_units = devices::ReportedUnits::Millimeters,
        .scale_direction = devices::ScaleDirection::Direction0,
        .long_scale_usage = devices::LongScaleUsage::Disabled,
    };
    daskel_v3::DaskelV3Settings settings{
        .axis_settings = {},
        .terminator = devices::Terminator::CrLf,
        .output_mode = devices::OutputMode::Mode3,
        .delimiter = devices::Delimiter::Tab,
        .echo_mode = devices::EchoMode::On,
        .record_marker = devices::SerialRecordMarker::Off,
    };
    settings.axis_settings.fill(axis);
    return settings;
}

rilvane_v3::RilvaneV3Settings rilvane_v3_default_settings() {
    const rilvane_v3::RilvaneV3AxisSettings axis{
        .scale_direction = devices::ScaleDirection::Direction0,
        .long_scale_usage = devices::LongScaleUsage::Disabled,
        .reported_units = devices::ReportedUnits::Millimeters,
    };
    // The V3 record sets its delimiter as a tab character rather than a Delimiter enumerator, and
    // it adds an RF channel.
    rilvane_v3::RilvaneV3Settings settings{
        .echo_mode = devices::EchoMode::On,
        .record_marker = devices::SerialRecordMarker::Off,
        .axis_settings = {},
        .output_mode = devices::OutputMode::Mode3,
        .terminator = devices::Terminator::CrLf,
        .delimiter = '\t',
        .rf_channel = rilvane_v3::RfChannel::Channel0,
    };
    settings.axis_settings.fill(axis);
    return settings;
}

DeviceSettings default_settings(orvex_hardware::DeviceFamily family) {
    switch (family) {
        case orvex_hardware::DeviceFamily::RilvaneV4:
            return rilvane_v4_default_settings();
        case orvex_hardware::DeviceFamily::DaskelV3:
            return daskel_v3_default_settings();
        case orvex_hardware::DeviceFamily::RilvaneV3:
            // The break falls through to the return after the switch, so every path returns a
            // record, including a family value outside the listed enumerators.
            break;
    }
    return rilvane_v3_default_settings();
}

}  // namespace scalvue::hardware
