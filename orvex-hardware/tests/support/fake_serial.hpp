#pragma once

// A fixed port list and an opener of fake ports, for discovery and for anything that scans or
// connects without real hardware.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/serial/enumerator.hpp"
#include "platform/serial/opener.hpp"
#include "support/fake_port.hpp"

namespace orvex_hardware::testing {

class FakeEnumerator final : public platform::serial::Enumerator {
  public:
    FakeEnumerator() = default;
    explicit FakeEnumerator(std::vector<platform::serial::PortInfo> ports);

    void set_ports(std::vector<platform::serial::PortInfo> ports);
    void fail_with(platform::serial::EnumerationError error);

    platform::Result<std::vector<platform::serial::PortInfo>, platform::serial::EnumerationError>
    list() const override;

  private:
    mutable std::mutex mutex_;
    std::vector<platform::serial::PortInfo> ports_;
    std::optional<platform::serial::EnumerationError> failure_;
};

// Opens fake ports by name. Unknown names fail as absent devices; busy names fail as held by
// another owner. Every attempt is recorded, successful or not.
class FakeOpener final : public platform::serial::Opener {
  public:
    using Factory = std::function<platform::Result<std::unique_ptr<platform::serial::Port>,
                                                   platform::serial::OpenError>(std::uint32_t)>;

    // Each opening gets a FakePort on this device at the rate asked for.
    void add_device(std::string name, std::shared_ptr<FakeDevice> device);
    void add_busy(std::string name);
    // Any other behaviour, e.g. a real port on a pty.
    void add(std::string name, Factory factory);

    platform::Result<std::unique_ptr<platform::serial::Port>, platform::serial::OpenError> open(
        const std::string& name, std::uint32_t baud) const override;

    std::vector<std::pair<std::string, std::uint32_t>> attempts() const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, Factory> ports_;
    mutable std::vector<std::pair<std::string, std::uint32_t>> attempts_;
};

platform::serial::OpenError busy_error();

}  // namespace orvex_hardware::testing
