/*
 * Tracks the port names the hardware task is connecting to, in a multiset guarded by one mutex.
 * claim inserts a name and returns a move-only Claim, whose destructor removes one occurrence.
 * open_unclaimed checks the set and opens the port under the same lock. Because names can repeat,
 * a port counts as free again only after every claim on it is destroyed.
 */
#include "hardware/connecting_ports.hpp"

#include <utility>

namespace scalvue::hardware {

ConnectingPorts::Claim::Claim(ConnectingPorts& ports, std::string name)
    : ports_(&ports), name_(std::move(name)) {}

// The source's pointer becomes null, so its destructor skips release and each claim removes its
// name exactly once.
ConnectingPorts::Claim::Claim(Claim&& other) noexcept
    : ports_(std::exchange(other.ports_, nullptr)), name_(std::move(other.name_)) {}

ConnectingPorts::Claim::~Claim() {
    if (ports_ != nullptr) {
        ports_->release(name_);
    }
}

ConnectingPorts::Claim ConnectingPorts::claim(std::string port_name) {
    std::lock_guard lock(mutex_);
    claimed_.insert(port_name);
    // The name is inserted under the lock before the Claim exists, then moved into it.
    return Claim(*this, std::move(port_name));
}

bool ConnectingPorts::contains(const std::string& port_name) const {
    std::lock_guard lock(mutex_);
    return claimed_.contains(port_name);
}

platform::Result<std::unique_ptr<platform::serial::Port>, platform::serial::OpenError>
ConnectingPorts::open_unclaimed(const platform::serial::Opener& opener,
                                const std::string& port_name, std::uint32_t baud) const {
    std::lock_guard lock(mutex_);
    if (claimed_.contains(port_name)) {
        return platform::err(platform::serial::OpenError{
            platform::serial::SerialPortErrorKind::Io, "Serial port is already in use",
            platform::serial::IoErrorKind::ResourceBusy});
    }
    // The open runs while the mutex is held, so a claim or release made meanwhile waits for the
    // open to finish.
    return opener.open(port_name, baud);
}

void ConnectingPorts::release(const std::string& port_name) {
    std::lock_guard lock(mutex_);
    // Erasing by iterator removes one occurrence only; erasing by key would also drop other live
    // claims on the same name.
    if (const auto found = claimed_.find(port_name); found != claimed_.end()) {
        claimed_.erase(found);
    }
}

}  // namespace scalvue::hardware
