/*
 * Provides fake port discovery and port opening. FakeEnumerator returns its stored list, or its
 * stored error for as long as one is set. FakeOpener maps port names to factories, records every
 * open attempt and builds each port through the matching factory. Both classes guard their state
 * with a mutex.
 */
#include "support/fake_serial.hpp"

namespace orvex_hardware::testing {

using platform::serial::EnumerationError;
using platform::serial::OpenError;
using platform::serial::PortInfo;
using platform::serial::SerialPortErrorKind;

// Reports an Io failure whose underlying I/O kind is ResourceBusy, which is how an already-held
// port is reported.
platform::serial::OpenError busy_error() {
    return OpenError{SerialPortErrorKind::Io, "Serial port is already in use",
                     IoErrorKind::ResourceBusy};
}

FakeEnumerator::FakeEnumerator(std::vector<PortInfo> ports) : ports_(std::move(ports)) {}

void FakeEnumerator::set_ports(std::vector<PortInfo> ports) {
    std::lock_guard lock(mutex_);
    ports_ = std::move(ports);
}

void FakeEnumerator::fail_with(EnumerationError error) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(error);
}

platform::Result<std::vector<PortInfo>, EnumerationError> FakeEnumerator::list() const {
    std::lock_guard lock(mutex_);
    if (failure_) {
        return platform::err(*failure_);
    }
    return ports_;
}

// Each opening builds a new FakePort on the shared device, so replies, queued input and recorded
// writes carry over between openings.
void FakeOpener::add_device(std::string name, std::shared_ptr<FakeDevice> device) {
    add(std::move(name), [device = std::move(device)](std::uint32_t baud) {
        return platform::Result<std::unique_ptr<platform::serial::Port>, OpenError>(
            std::make_unique<FakePort>(device, baud));
    });
}

void FakeOpener::add_busy(std::string name) {
    add(std::move(name), [](std::uint32_t) {
        return platform::Result<std::unique_ptr<platform::serial::Port>, OpenError>(
            platform::err(busy_error()));
    });
}

// Replaces any earlier factory registered under the same name.
void FakeOpener::add(std::string name, Factory factory) {
    std::lock_guard lock(mutex_);
    ports_[std::move(name)] = std::move(factory);
}

// The attempt is recorded before the lookup, so opening an unknown name also shows in attempts().
// The factory is copied and then run after the lock is released, so it may call back into the
// opener without deadlocking on its non-recursive mutex.
platform::Result<std::unique_ptr<platform::serial::Port>, OpenError> FakeOpener::open(
    const std::string& name, std::uint32_t baud) const {
    Factory factory;
    {
        std::lock_guard lock(mutex_);
        attempts_.emplace_back(name, baud);
        const auto found = ports_.find(name);
        if (found == ports_.end()) {
            return platform::err(
                OpenError{SerialPortErrorKind::NoDevice, "No such file or directory"});
        }
        factory = found->second;
    }
    return factory(baud);
}

std::vector<std::pair<std::string, std::uint32_t>> FakeOpener::attempts() const {
    std::lock_guard lock(mutex_);
    return attempts_;
}

}  // namespace orvex_hardware::testing
