/*
 * Builds, for each device family, a map from command text without a line end to the reply a
 * healthy device gives. add_replies then teaches those pairs to a fake device, adding the line end
 * to both sides. Per-axis replies differ by axis number, so any parsed value shows which axis it
 * came from. The option structs let a test change the delimiter, modes, status answer or
 * transmitter list. Because Script is a std::map, add_replies visits the commands in sorted key
 * order.
 */
#include "devices/device_scripts.hpp"

#include <fmt/format.h>

namespace orvex_hardware::devices::test {

Script rilvane_v4_script(const RilvaneV4Script& options) {
    Script script{
        {"v", "Tarvimox RF Receiver 2.10"},
        {"e", "Echo Mode = on."},
        {"o", "Output Mode = " + options.output_mode},
        {"ko", "Keyboard output mode is 2."},
        {"d", "Delimiter = " + options.delimiter},
        {"m", "Serial Record Marker is " + options.record_marker},
        {"t", "Terminator = <CR/CR>."},
    };
    // For example, axis 3 answers "in MM", direction 1, scaler "1.30000." and resolution 3. Axis 4
    // answers Inches, direction 0 and long scale enabled; axis 5's resolution wraps to 0.
    for (int n = 1; n <= 8; ++n) {
        script[fmt::format("u {}", n)] =
            fmt::format("Axis {} reports position {}", n, n % 2 ? "in MM" : "in Inches");
        script[fmt::format("s {}", n)] =
            fmt::format("Scale direction for axis {} is {}.", n, n % 2);
        script[fmt::format("g {}", n)] = fmt::format("Long ABS scale operation for axis {} is {}.",
                                                     n, n == 4 ? "Enabled" : "Disabled");
        script[fmt::format("op {}", n)] = fmt::format("Axis {} output port is: Serial Only.", n);
        script[fmt::format("lm {}", n)] = fmt::format("Axis {} Scaler value is 1.{}0000.", n, n);
        script[fmt::format("dr {}", n)] = fmt::format("Axis {} Resolution is {}.", n, n % 5);
        script[fmt::format("kd {} 1", n)] =
            fmt::format("Keyboard Delimiter for axis {}, index: 1 is <ENTER>.", n);
        script[fmt::format("kd {} 2", n)] =
            fmt::format("Keyboard Delimiter for axis {}, index: 2 is No delimiter.", n);
        script[fmt::format("kd {} 3", n)] =
            fmt::format("Axis {} Keyboard Delimiter 3 is now: ,.", n);
    }
    // With no status, the "stat" key is never added, so the fake has no reply for it.
    if (options.status) {
        script["stat"] = *options.status;
    }
    return script;
}

Script daskel_v3_script(const DaskelV3Script& options) {
    Script script{
        {"v", "Daskel 3 1.4"},
        {"e", "Echo Mode = off."},
        {"o", "Output Mode = 1."},
        {"d", "Delimiter = " + options.delimiter},
        {"m", "Serial Record Marker is on."},
        {"t", "Terminator = <LF/CR>."},
    };
    // Here axis 2 answers Inches, multiplier "2.50000.", resolution 3 and sensitivity 2; only axis
    // 3 has long scale enabled.
    for (int n = 1; n <= 3; ++n) {
        script[fmt::format("u {}", n)] =
            fmt::format("Axis {} reports position in {}", n, n == 2 ? "Inches" : "MM");
        script[fmt::format("s {}", n)] =
            fmt::format("Scale direction for axis {} is {}.", n, n % 2);
        script[fmt::format("g {}", n)] = fmt::format("Long ABS scale operation for axis {} is {}.",
                                                     n, n == 3 ? "Enabled" : "Disabled");
        script[fmt::format("lm {}", n)] =
            fmt::format("Axis {} linear multiplier value is {}.50000.", n, n);
        script[fmt::format("dr {}", n)] = fmt::format("Axis {} Resolution is {}.", n, n + 1);
        script[fmt::format("es {}", n)] = fmt::format("Axis {} Sensitivity is {}.", n, n);
    }
    if (options.status) {
        script["stat"] = *options.status;
    }
    return script;
}

Script rilvane_v3_script(const RilvaneV3Script& options) {
    Script script{
        {"v", "Tarvimox RF Receiver 3.0"},
        {"o", "Output Mode = " + options.output_mode},
        {"d", "Delimiter = " + options.delimiter},
        {"e", "Echo Mode = on."},
        {"m", "Marker Mode = " + options.record_marker},
        {"t", "Terminator = <CR>"},
        {"f", "RF channel selection is 12."},
        {"l", options.transmitters},
        {"a", "Associate Transmitters (Learning) is enabled."},
    };
    // This family's direction and long-scale replies have no final period, its unit replies do,
    // and only axis 4 reports Inches.
    for (int n = 1; n <= 8; ++n) {
        script[fmt::format("u {}", n)] =
            fmt::format("Axis {} reports position in {}", n, n == 4 ? "Inches." : "MM.");
        script[fmt::format("s {}", n)] = fmt::format("Scale direction for axis {} is {}", n, n % 2);
        script[fmt::format("g {}", n)] = fmt::format("Long scale operation for axis {} is {}", n,
                                                     n == 8 ? "Enabled" : "Disabled");
    }
    return script;
}

void add_replies(orvex_hardware::testing::FakeDevice& device, const Script& script,
                 std::string_view line_end) {
    for (const auto& [command, reply] : script) {
        // An empty reply is stored as an empty string rather than a lone line end, while every
        // non-empty reply gets line_end appended.
        device.reply(command + std::string(line_end),
                     reply.empty() ? std::string{} : reply + std::string(line_end));
    }
}

}  // namespace orvex_hardware::devices::test
