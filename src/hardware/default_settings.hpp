#pragma once

// The fixed settings that auto-configuration writes, one record per family. Nothing in them
// depends on the axes or on what the device reported.

#include "hardware/device_backend.hpp"

#include <orvex_hardware/messages/device_port.hpp>

namespace scalvue::hardware {

rilvane_v4::RilvaneV4Settings rilvane_v4_default_settings();
daskel_v3::DaskelV3Settings daskel_v3_default_settings();
rilvane_v3::RilvaneV3Settings rilvane_v3_default_settings();

// The record of `family`.
DeviceSettings default_settings(orvex_hardware::DeviceFamily family);

}  // namespace scalvue::hardware
