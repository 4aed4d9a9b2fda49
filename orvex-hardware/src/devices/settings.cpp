#include "orvex_hardware/devices/settings.hpp"

#include <fmt/format.h>

namespace orvex_hardware::devices {

std::string format_linear_multiplier(double multiplier) {
    // {fmt} ignores the locale unless asked with 'L'.
    return fmt::format("{:.5f}", multiplier);
}

}  // namespace orvex_hardware::devices
