/*
 * Gives the end-to-end harness a serial enumerator whose ports come from a colon-separated list of
 * paths in an environment variable. `split_port_list` turns the list into paths,
 * `from_environment` reads the variable, and `list` returns each path that exists at the moment of
 * the call as a port of unknown kind.
 */
#include "harness/test_ports.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace scalvue::e2e {

// Empty entries are skipped: "a::b:" gives ["a", "b"], and an empty list gives no paths.
std::vector<std::string> split_port_list(std::string_view list) {
    std::vector<std::string> paths;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view path = list.substr(0, colon);
        if (!path.empty()) {
            paths.emplace_back(path);
        }
        // The last entry has no colon after it; without this break, `remove_prefix(npos + 1)`
        // would be reached.
        if (colon == std::string_view::npos) {
            break;
        }
        list.remove_prefix(colon + 1);
    }
    return paths;
}

TestPortEnumerator::TestPortEnumerator(std::vector<std::string> paths) : paths_(std::move(paths)) {}

TestPortEnumerator TestPortEnumerator::from_environment() {
    const char* list = std::getenv(kTestPortsVariable);
    // An unset variable is read as an empty list, so there are no ports.
    return TestPortEnumerator(split_port_list(list ? list : ""));
}

platform::Result<std::vector<platform::serial::PortInfo>, platform::serial::EnumerationError>
TestPortEnumerator::list() const {
    // Like a real enumeration, a device that has gone (its link removed) is not listed.
    std::vector<platform::serial::PortInfo> ports;
    for (const std::string& path : paths_) {
        // With the error_code overload, a path whose existence cannot be checked reports false
        // instead of throwing, so it is simply left out.
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            ports.push_back(platform::serial::PortInfo::unknown(path));
        }
    }
    return ports;
}

}  // namespace scalvue::e2e
