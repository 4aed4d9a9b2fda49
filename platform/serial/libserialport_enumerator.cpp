/*
 * Lists ports through libserialport and classifies each by transport. USB ports whose ids can be
 * read keep them, and Bluetooth ports are marked as such. Native ports are checked in sysfs for a
 * PCI subsystem. A failed listing becomes an Unknown EnumerationError carrying libserialport's
 * last message, or a fixed text when there is none.
 */
#include "platform/serial/libserialport_enumerator.hpp"

#include <libserialport.h>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform::serial {

namespace {

// libserialport folds PCI cards into its "native" ports; sysfs tells them apart.
bool is_pci(std::string_view name) {
    // Keeps only the last path component, so /dev/ttyS0 becomes ttyS0, its name under
    // /sys/class/tty.
    const std::size_t slash = name.rfind('/');
    const std::string base(name.substr(slash == std::string_view::npos ? 0 : slash + 1));
    std::error_code error;
    // The error_code overload does not throw. A missing link leaves error set, and the port counts
    // as not PCI.
    const auto subsystem = std::filesystem::read_symlink(
        std::filesystem::path("/sys/class/tty") / base / "device" / "subsystem", error);
    return !error && subsystem.filename() == "pci";
}

PortInfo describe(sp_port* port) {
    std::string name = sp_get_port_name(port);
    switch (sp_get_port_transport(port)) {
        case SP_TRANSPORT_USB: {
            int vendor = 0;
            int product = 0;
            // A USB port whose ids cannot be read is reported as Unknown, not as USB with zero
            // ids.
            if (sp_get_port_usb_vid_pid(port, &vendor, &product) == SP_OK) {
                return PortInfo::usb(std::move(name), static_cast<std::uint16_t>(vendor),
                                     static_cast<std::uint16_t>(product));
            }
            return PortInfo::unknown(std::move(name));
        }
        case SP_TRANSPORT_BLUETOOTH:
            return PortInfo::bluetooth(std::move(name));
        case SP_TRANSPORT_NATIVE:
            break;
    }
    // Native ports, and any transport value the switch does not name, reach this sysfs check.
    if (is_pci(name)) {
        return PortInfo::pci(std::move(name));
    }
    return PortInfo::unknown(std::move(name));
}

}  // namespace

Result<std::vector<PortInfo>, EnumerationError> LibSerialPortEnumerator::list() const {
    sp_port** ports = nullptr;
    if (sp_list_ports(&ports) != SP_OK) {
        char* message = sp_last_error_message();
        EnumerationError error{SerialPortErrorKind::Unknown,
                               message ? message : "Failed to list serial ports"};
        // The text has already been copied into the error's std::string before it is freed.
        sp_free_error_message(message);
        return err(std::move(error));
    }
    std::vector<PortInfo> result;
    for (sp_port** port = ports; *port != nullptr; ++port) {
        result.push_back(describe(*port));
    }
    // Freed only after every PortInfo has copied its name out of the list.
    sp_free_port_list(ports);
    return result;
}

}  // namespace platform::serial
