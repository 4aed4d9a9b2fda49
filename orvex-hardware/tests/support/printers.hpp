#pragma once

// Readable GoogleTest failure output for the device library's values: their debug forms.

#include <ostream>

#include "orvex_hardware/errors.hpp"
#include "orvex_hardware/messages/device_port.hpp"

namespace orvex_hardware {

inline void PrintTo(const DevicePort& port, std::ostream* out) {
    *out << debug_form(port);
}
inline void PrintTo(const SerialError& error, std::ostream* out) {
    *out << debug_form(error);
}
inline void PrintTo(const ConnectionError& error, std::ostream* out) {
    *out << debug_form(error);
}

}  // namespace orvex_hardware

namespace platform::serial {

inline void PrintTo(const IoError& error, std::ostream* out) {
    *out << debug_form(error);
}
inline void PrintTo(const SerialPortError& error, std::ostream* out) {
    *out << debug_form(error);
}

}  // namespace platform::serial
