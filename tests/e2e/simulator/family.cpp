#include "simulator/family.hpp"

#include "devices/device_scripts.hpp"

namespace scalvue::e2e {

namespace scripts = orvex_hardware::devices::test;

namespace {

constexpr unsigned kBaud = 19200;

}  // namespace

std::optional<Family> family_named(std::string_view name) {
    if (name == "rilvane-v4") {
        return Family::RilvaneV4;
    }
    if (name == "daskel-v3") {
        return Family::DaskelV3;
    }
    if (name == "rilvane-v3") {
        return Family::RilvaneV3;
    }
    return std::nullopt;
}

int axis_count(Family family) {
    return family == Family::DaskelV3 ? 3 : 8;
}

orvex_hardware::testing::PtyScript family_script(Family family,
                                                 const std::optional<std::string>& status) {
    orvex_hardware::testing::PtyScript script;
    script.echo = true;
    script.baud = kBaud;
    switch (family) {
        case Family::RilvaneV4:
            script.replies =
                scripts::rilvane_v4_script({.status = status.value_or("Axis Status: FF 00 FF")});
            break;
        case Family::DaskelV3:
            script.replies =
                scripts::daskel_v3_script({.status = status.value_or("Axis Status: 7")});
            break;
        case Family::RilvaneV3:
            // Its replies end in CR, which is what tells it from the newer receiver in discovery.
            script.replies = scripts::rilvane_v3_script();
            // Built, not assigned from a literal: g++ 12 warns falsely (-Wrestrict) on that.
            script.line_end = std::string(1, '\r');
            break;
    }
    return script;
}

}  // namespace scalvue::e2e
