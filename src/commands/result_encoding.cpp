/*
 * Maps each command result type to the ordered JSON its call resolves with. Axes and device ports
 * use the state module's shared forms.
 */
#include "commands/result_encoding.hpp"

#include "state/json_forms.hpp"

namespace scalvue::commands {

nlohmann::ordered_json encode_result(const state::Axes& axes) {
    return state::axes_to_json(axes);
}

nlohmann::ordered_json encode_result(const std::optional<std::string>& port_name) {
    // An absent name becomes JSON null; a present one becomes a plain string.
    if (!port_name)
        return nullptr;
    return *port_name;
}

nlohmann::ordered_json encode_result(const std::optional<orvex_hardware::DevicePort>& port) {
    return state::optional_device_port_to_json(port);
}

nlohmann::ordered_json encode_result(std::uint8_t number) {
    return number;
}

}  // namespace scalvue::commands
