#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/result.hpp"
#include "platform/serial/error.hpp"

namespace platform::serial {

enum class PortKind : std::uint8_t { Usb, Pci, Bluetooth, Unknown };

struct PortInfo {
    std::string name;
    PortKind kind = PortKind::Unknown;
    // Only meaningful for PortKind::Usb.
    std::uint16_t vendor_id = 0;
    std::uint16_t product_id = 0;

    static PortInfo usb(std::string name, std::uint16_t vendor_id, std::uint16_t product_id);
    static PortInfo pci(std::string name);
    static PortInfo bluetooth(std::string name);
    static PortInfo unknown(std::string name);

    friend bool operator==(const PortInfo&, const PortInfo&) = default;
};

// Lists the computer's serial ports, in the order the system gives them.
class Enumerator {
  public:
    virtual ~Enumerator() = default;
    virtual Result<std::vector<PortInfo>, EnumerationError> list() const = 0;
};

}  // namespace platform::serial
