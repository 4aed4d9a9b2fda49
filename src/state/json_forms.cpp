/*
 * Turns axis, correction and device-port values into ordered JSON objects for the page, converting
 * stored metres to millimetres and radians to degrees on the way out. Each composite form is built
 * member by member in a fixed order, and nested values reuse the smaller converters: a RealAxis
 * passes through linear_config_to_json twice and through the StatusJson visitor once. Absent
 * optionals and non-finite numbers both end as null, so every member is always present. The
 * to_json overloads at the end route nlohmann's implicit conversion to these same builders.
 */
#include "state/json_forms.hpp"

#include <cmath>

namespace scalvue::state {

namespace {

using Json = nlohmann::ordered_json;
using orvex_hardware::DeviceFamily;

// Maps the three device families to their page tags. A value outside them falls out of the switch
// and returns an empty view.
std::string_view family_tag(DeviceFamily family) {
    switch (family) {
        case DeviceFamily::DaskelV3:
            return "daskelV3";
        case DeviceFamily::RilvaneV3:
            return "rilvaneV3";
        case DeviceFamily::RilvaneV4:
            return "rilvaneV4";
    }
    return {};
}

// Visitor over the alternatives of AxisStatus::value, and each form puts "type" first.
// Detailed{true, false, true} gives
// {"type":"detailed","connected":true,"faulted":false,"low_battery":true}.
struct StatusJson {
    Json operator()(const AxisStatus::None&) const { return Json{{"type", "none"}}; }
    Json operator()(const AxisStatus::Connected& s) const {
        return Json{{"type", "connected"}, {"connected", s.connected}};
    }
    Json operator()(const AxisStatus::Detailed& s) const {
        return Json{{"type", "detailed"},
                    {"connected", s.connected},
                    {"faulted", s.faulted},
                    {"low_battery", s.low_battery}};
    }
};

}  // namespace

// NaN and either infinity become null. So a conversion that overflows, such as 1e306 metres times
// 1000, is sent as null rather than as a non-number.
Json finite_or_null(double value) {
    return std::isfinite(value) ? Json(value) : Json(nullptr);
}

// The stored value is in metres, so 0.123 becomes 123.0.
Json millimetres_json(orvex_hardware::corrections::LengthMM length) {
    return finite_or_null(length.value * kMillimetresPerMetre);
}

// The stored value is in radians, so pi/2 becomes 90.0 up to rounding.
Json degrees_json(orvex_hardware::corrections::AngleDegrees angle) {
    return finite_or_null(angle.value * kDegreesPerRadian);
}

Json linear_config_to_json(const orvex_hardware::corrections::LinearAxisConfiguration& config) {
    Json json = Json::object();
    json["offset"] = millimetres_json(config.offset);
    json["datumPreset"] = millimetres_json(config.datum_preset);
    // Scale is a ratio, so it is only checked for finiteness and is not converted.
    json["scale"] = finite_or_null(config.scale.value);
    // An absent pivot distance still writes the member, as null.
    json["angleGagePivotDistance"] = config.angle_gage_pivot_distance
                                         ? millimetres_json(*config.angle_gage_pivot_distance)
                                         : Json(nullptr);
    return json;
}

std::string_view baud_rate_text(orvex_hardware::SerialBaudRate rate) {
    using orvex_hardware::SerialBaudRate;
    switch (rate) {
        case SerialBaudRate::B1200:
            return "b1200";
        case SerialBaudRate::B2400:
            return "b2400";
        case SerialBaudRate::B9600:
            return "b9600";
        case SerialBaudRate::B19200:
            return "b19200";
        case SerialBaudRate::B38400:
            return "b38400";
        case SerialBaudRate::B57600:
            return "b57600";
        case SerialBaudRate::B115200:
            return "b115200";
    }
    return {};
}

Json device_port_to_json(const orvex_hardware::DevicePort& port) {
    Json json = Json::object();
    json["type"] = family_tag(port.family);
    json["comPort"] = port.com_port;
    json["baudRate"] = baud_rate_text(port.baud_rate);
    json["fwVersion"] = port.fw_version;
    return json;
}

Json device_ports_to_json(std::span<const orvex_hardware::DevicePort> ports) {
    Json json = Json::array();
    for (const auto& port : ports)
        json.push_back(device_port_to_json(port));
    return json;
}

Json optional_device_port_to_json(const std::optional<orvex_hardware::DevicePort>& port) {
    return port ? device_port_to_json(*port) : Json(nullptr);
}

Json axis_to_json(const RealAxis& axis) {
    Json json = Json::object();
    json["name"] = axis.name;
    json["linearConfig"] = linear_config_to_json(axis.linear_config);
    json["axialConfig"] = linear_config_to_json(axis.axial_config);
    json["units"] = to_text(axis.units);
    json["precision"] = to_text(axis.precision);
    json["fractionalMode"] = to_text(axis.fractional_mode);
    json["status"] = std::visit(StatusJson{}, axis.status.value);
    json["linearPosition"] =
        axis.linear_position ? millimetres_json(*axis.linear_position) : Json(nullptr);
    json["angularPosition"] =
        axis.angular_position ? degrees_json(*axis.angular_position) : Json(nullptr);
    return json;
}

Json axes_to_json(std::span<const RealAxis> axes) {
    Json json = Json::array();
    for (const auto& axis : axes)
        json.push_back(axis_to_json(axis));
    return json;
}

void to_json(Json& json, Units units) {
    json = to_text(units);
}
void to_json(Json& json, Precision precision) {
    json = to_text(precision);
}
void to_json(Json& json, FractionalMode mode) {
    json = to_text(mode);
}
void to_json(Json& json, const AxisStatus& status) {
    json = std::visit(StatusJson{}, status.value);
}
void to_json(Json& json, const RealAxis& axis) {
    json = axis_to_json(axis);
}

}  // namespace scalvue::state
