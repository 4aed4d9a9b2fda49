#pragma once

// The device families as the end-to-end tests simulate them: what each answers to its
// opening, how its lines end, and at which single rate it talks.

#include "support/pty_simulator.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace scalvue::e2e {

enum class Family { RilvaneV4, DaskelV3, RilvaneV3 };

// "rilvane-v4", "daskel-v3" or "rilvane-v3".
std::optional<Family> family_named(std::string_view name);

// How many axes the device reports: three for the multiplexer, eight for the receivers.
int axis_count(Family family);

// A healthy device of the family, echoing every command, at 19200 baud only. `status` replaces
// the status line where the family has one; by default every axis is connected and well.
orvex_hardware::testing::PtyScript family_script(Family family,
                                                 const std::optional<std::string>& status);

}  // namespace scalvue::e2e
