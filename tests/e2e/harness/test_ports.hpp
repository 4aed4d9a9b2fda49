#pragma once

// The harness's serial ports: only the devices a test hands it, never the computer's own. The
// test names them in SCALVUE_TEST_PORTS, a colon-separated list of paths (links to simulated
// devices on pseudo-terminals), listed as ports of no known kind so discovery probes each.

#include "platform/serial/enumerator.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace scalvue::e2e {

inline constexpr const char* kTestPortsVariable = "SCALVUE_TEST_PORTS";

// The paths of a colon-separated list, in its order; empty entries are left out.
std::vector<std::string> split_port_list(std::string_view list);

class TestPortEnumerator final : public platform::serial::Enumerator {
  public:
    explicit TestPortEnumerator(std::vector<std::string> paths);
    // From SCALVUE_TEST_PORTS; no ports when it is not set.
    static TestPortEnumerator from_environment();

    platform::Result<std::vector<platform::serial::PortInfo>, platform::serial::EnumerationError>
    list() const override;

  private:
    std::vector<std::string> paths_;
};

}  // namespace scalvue::e2e
