#pragma once

// What a healthy device of each family answers to the commands of its opening: command lines
// and reply lines without their line ends, for the in-memory port and the pty simulator alike.
// The axes answer differently from each other, so every stored value can be traced to its axis.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "support/fake_port.hpp"

namespace orvex_hardware::devices::test {

using Script = std::map<std::string, std::string>;

struct RilvaneV4Script {
    std::string output_mode = "3.";
    std::string delimiter = "<tab>.";
    std::string record_marker = "off.";
    // Absent: the receiver does not answer "stat".
    std::optional<std::string> status = "Axis Status: 0F 01 07";
};
Script rilvane_v4_script(const RilvaneV4Script& options = {});

struct DaskelV3Script {
    std::string delimiter = "<tab>.";
    std::optional<std::string> status = "Axis Status: 5";
};
Script daskel_v3_script(const DaskelV3Script& options = {});

struct RilvaneV3Script {
    std::string output_mode = "3";
    std::string delimiter = "<tab>";
    std::string record_marker = "off";
    // The answer to "l", lines separated by CR: axes 1, 4 and 8 are programmed.
    std::string transmitters =
        "Axis 1 Encoder Type: 1\rAxis 2 unprogrammed\rAxis 3 unprogrammed\rAxis 4 SPC Type\r"
        "Axis 5 unprogrammed\rAxis 6 unprogrammed\rAxis 7 unprogrammed\rAxis 8 Encoder Type: 2";
};
Script rilvane_v3_script(const RilvaneV3Script& options = {});

// Teaches a fake device the script, each command and reply ended by line_end.
void add_replies(orvex_hardware::testing::FakeDevice& device, const Script& script,
                 std::string_view line_end);

}  // namespace orvex_hardware::devices::test
