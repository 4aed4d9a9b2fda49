#pragma once

// The JSON forms of the values that cross to the page. Lengths leave in millimetres
// (metres x 1000), angles in degrees (radians x 180/pi); a number that is not finite after the
// conversion is null, and an absent value is null, never a missing member. Values are built as
// ordered_json so members keep the order listed; events::to_json_text writes them out.

#include "state/axis_settings.hpp"
#include "state/axis_status.hpp"
#include "state/real_axis.hpp"

#include <nlohmann/json.hpp>
#include <orvex_hardware/corrections/linear.hpp>
#include <orvex_hardware/devices/serial_baud_rate.hpp>
#include <orvex_hardware/messages/device_port.hpp>

#include <optional>
#include <span>
#include <string_view>

namespace scalvue::state {

inline constexpr double kMillimetresPerMetre = 1000.0;
inline constexpr double kDegreesPerRadian = 57.29577951308232;

// A number, or null when it is not finite.
nlohmann::ordered_json finite_or_null(double value);

nlohmann::ordered_json millimetres_json(orvex_hardware::corrections::LengthMM length);
nlohmann::ordered_json degrees_json(orvex_hardware::corrections::AngleDegrees angle);

// {"offset", "datumPreset", "scale", "angleGagePivotDistance"} in millimetres.
nlohmann::ordered_json linear_config_to_json(
    const orvex_hardware::corrections::LinearAxisConfiguration& config);

// "b1200" ... "b115200".
std::string_view baud_rate_text(orvex_hardware::SerialBaudRate rate);

// {"type", "comPort", "baudRate", "fwVersion"} with "daskelV3", "rilvaneV3" or "rilvaneV4".
nlohmann::ordered_json device_port_to_json(const orvex_hardware::DevicePort& port);
// The port list of a channel message, in list order.
nlohmann::ordered_json device_ports_to_json(std::span<const orvex_hardware::DevicePort> ports);
nlohmann::ordered_json optional_device_port_to_json(
    const std::optional<orvex_hardware::DevicePort>& port);

// The members of an axis; its raw reading is never written.
nlohmann::ordered_json axis_to_json(const RealAxis& axis);
nlohmann::ordered_json axes_to_json(std::span<const RealAxis> axes);

// nlohmann's conversion hooks, so that `ordered_json j = value;` gives the same forms.
void to_json(nlohmann::ordered_json& json, Units units);
void to_json(nlohmann::ordered_json& json, Precision precision);
void to_json(nlohmann::ordered_json& json, FractionalMode mode);
void to_json(nlohmann::ordered_json& json, const AxisStatus& status);
void to_json(nlohmann::ordered_json& json, const RealAxis& axis);

}  // namespace scalvue::state
