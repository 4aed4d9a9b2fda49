#pragma once

// The JSON value a command's call resolves with, one overload per result type. The forms are
// the shared ones of the state module; an absent value is null.

#include "state/real_axis.hpp"

#include <nlohmann/json.hpp>
#include <orvex_hardware/messages/device_port.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace scalvue::commands {

nlohmann::ordered_json encode_result(const state::Axes& axes);
nlohmann::ordered_json encode_result(const std::optional<std::string>& port_name);
nlohmann::ordered_json encode_result(const std::optional<orvex_hardware::DevicePort>& port);
nlohmann::ordered_json encode_result(std::uint8_t number);

}  // namespace scalvue::commands
