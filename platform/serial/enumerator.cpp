/*
 * Named constructors for PortInfo, one per PortKind. Only usb() fills the vendor and product ids;
 * the others leave both at 0.
 */
#include "platform/serial/enumerator.hpp"

#include <utility>

namespace platform::serial {

PortInfo PortInfo::usb(std::string name, std::uint16_t vendor_id, std::uint16_t product_id) {
    return {std::move(name), PortKind::Usb, vendor_id, product_id};
}
PortInfo PortInfo::pci(std::string name) {
    return {std::move(name), PortKind::Pci};
}
PortInfo PortInfo::bluetooth(std::string name) {
    return {std::move(name), PortKind::Bluetooth};
}
PortInfo PortInfo::unknown(std::string name) {
    return {std::move(name), PortKind::Unknown};
}

}  // namespace platform::serial
