/*
 * Builds, for each of three device families, the settings value a test expects auto-configuration
 * to leave on the device. Each function starts from a default-constructed settings object and
 * fills its axis array with one shared per-axis entry. It then sets the device-wide fields one by
 * one. The three functions share no state and can be called in any order.
 */
#pragma once

// The settings that auto-configuration writes to a device of each family, every axis alike.

#include "orvex_hardware/devices/daskel_v3_types.hpp"
#include "orvex_hardware/devices/rilvane_v3_types.hpp"
#include "orvex_hardware/devices/rilvane_v4_types.hpp"

namespace orvex_hardware::devices::test {

inline rilvane_v4::RilvaneV4Settings rilvane_v4_auto_settings() {
    using namespace rilvane_v4;
    RilvaneV4Settings settings;
    // fill copies this single entry into every slot, so the number of axes comes from the array
    // type and not from this code.
    settings.axis_settings.fill(RilvaneV4AxisSettings{
        1.0,
        {KeyboardDelimiter::Enter, KeyboardDelimiter::None, KeyboardDelimiter::None},
        DisplayResolution::Resolution3,
        ReportedUnits::DroDefined,
        OutputPort::SerialAndKeyboard,
        ScaleDirection::Direction0,
        LongScaleUsage::Disabled});
    settings.terminator = Terminator::CrLf;
    settings.output_mode = OutputMode::Mode3;
    settings.keyboard_output_mode = KeyboardOutputMode::Mode0;
    settings.delimiter = Delimiter::Tab;
    settings.echo_mode = EchoMode::On;
    settings.record_marker = SerialRecordMarker::Off;
    return settings;
}

// The multiplexer's axis entry carries an encoder sensitivity where the V4 entry carries keyboard
// delimiters and an output port.
inline daskel_v3::DaskelV3Settings daskel_v3_auto_settings() {
    using namespace daskel_v3;
    DaskelV3Settings settings;
    settings.axis_settings.fill(DaskelV3AxisSettings{
        1.0, DisplayResolution::Resolution4, EncoderSensitivity::Sensitivity1,
        ReportedUnits::Millimeters, ScaleDirection::Direction0, LongScaleUsage::Disabled});
    settings.terminator = Terminator::CrLf;
    settings.output_mode = OutputMode::Mode3;
    settings.delimiter = Delimiter::Tab;
    settings.echo_mode = EchoMode::On;
    settings.record_marker = SerialRecordMarker::Off;
    return settings;
}

// Each assignment writes a separate field, so the order here, which differs from the other two
// functions, does not change the result.
inline rilvane_v3::RilvaneV3Settings rilvane_v3_auto_settings() {
    using namespace rilvane_v3;
    RilvaneV3Settings settings;
    settings.echo_mode = EchoMode::On;
    settings.record_marker = SerialRecordMarker::Off;
    settings.axis_settings.fill(RilvaneV3AxisSettings{
        ScaleDirection::Direction0, LongScaleUsage::Disabled, ReportedUnits::Millimeters});
    settings.output_mode = OutputMode::Mode3;
    settings.terminator = Terminator::CrLf;
    // This family's delimiter field takes a raw character, while the other two take a Delimiter
    // enum.
    settings.delimiter = '\t';
    settings.rf_channel = RfChannel::Channel0;
    return settings;
}

}  // namespace orvex_hardware::devices::test
