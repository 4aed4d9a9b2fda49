/*
 * Maps each SerialBaudRate to its bit rate and to its debug name by using the enumerator's value
 * as an index into two parallel tables.
 */
#include "orvex_hardware/devices/serial_baud_rate.hpp"

#include <array>

namespace orvex_hardware {

namespace {

// Both tables are indexed by the same enumerator value, so entry i here and entry i of kNames must
// describe the same rate.
constexpr std::array<std::uint32_t, kSerialBaudRateCount> kBaudValues{1200,  2400,  9600,  19200,
                                                                      38400, 57600, 115200};
constexpr std::array<const char*, kSerialBaudRateCount> kNames{
    "B1200", "B2400", "B9600", "B19200", "B38400", "B57600", "B115200"};

}  // namespace

std::uint32_t baud_value(SerialBaudRate rate) {
    // at() throws std::out_of_range for a value past the table rather than reading beyond it.
    return kBaudValues.at(static_cast<std::size_t>(rate));
}

std::string debug_form(SerialBaudRate rate) {
    return kNames.at(static_cast<std::size_t>(rate));
}

}  // namespace orvex_hardware
