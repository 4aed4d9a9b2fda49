#pragma once

// What the device reports about an axis's transmitter.

#include <string>
#include <variant>

namespace scalvue::state {

struct AxisStatus {
    // No status known: at start and after a disconnect.
    struct None {
        bool operator==(const None&) const = default;
    };
    // Only connectivity is known.
    struct Connected {
        bool connected = false;
        bool operator==(const Connected&) const = default;
    };
    // Full RF status is known.
    struct Detailed {
        bool connected = false;
        bool faulted = false;
        bool low_battery = false;
        bool operator==(const Detailed&) const = default;
    };

    std::variant<None, Connected, Detailed> value;

    AxisStatus() = default;
    AxisStatus(None v) : value(v) {}       // NOLINT: implicit by design
    AxisStatus(Connected v) : value(v) {}  // NOLINT: implicit by design
    AxisStatus(Detailed v) : value(v) {}   // NOLINT: implicit by design

    bool operator==(const AxisStatus&) const = default;
};

// "None", "Connected { connected: true }",
// "Detailed { connected: true, faulted: false, low_battery: false }".
std::string debug_form(const AxisStatus& status);

}  // namespace scalvue::state
