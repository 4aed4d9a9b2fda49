#pragma once

// `ChangeAnnouncer`: how the state tells the page and the native listeners about a change. The
// state knows only this; the events library implements it with the change events, whose payloads
// are built from the state's own types, so the state never sees the payloads.

#include "platform/core/result.hpp"
#include "state/axis_settings.hpp"
#include "state/axis_status.hpp"

#include <orvex_hardware/corrections/linear.hpp>
#include <orvex_hardware/messages/device_port.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace scalvue::state {

class ChangeAnnouncer {
  public:
    using Outcome = platform::Result<void, std::string>;

    virtual ~ChangeAnnouncer() = default;

    // Announced by the hardware side while it holds the write lock. Their callers cannot act on
    // a failure, so it is printed to standard error and the change stands.
    virtual void default_port_changed(const std::optional<std::string>& port) const = 0;
    virtual void connected_port_changed(
        const std::optional<orvex_hardware::DevicePort>& port) const = 0;
    virtual void axis_status_cleared(std::size_t axis, const AxisStatus& status) const = 0;
    virtual void axis_position_changed(
        std::size_t axis, const std::optional<orvex_hardware::corrections::LengthMM>& linear,
        const std::optional<orvex_hardware::corrections::AngleDegrees>& angular) const = 0;

    // The rest return the failed emit's text.
    virtual Outcome axis_status_changed(std::size_t axis, const AxisStatus& status) const = 0;
    virtual Outcome axis_name_changed(std::size_t axis, const std::string& name) const = 0;
    virtual Outcome axis_units_changed(std::size_t axis, Units units) const = 0;
    virtual Outcome axis_precision_changed(std::size_t axis, Precision precision) const = 0;
    virtual Outcome axis_fractional_mode_changed(std::size_t axis, FractionalMode mode) const = 0;
    virtual Outcome axis_linear_config_changed(
        std::size_t axis,
        const orvex_hardware::corrections::LinearAxisConfiguration& config) const = 0;
    virtual Outcome axis_axial_config_changed(
        std::size_t axis,
        const orvex_hardware::corrections::LinearAxisConfiguration& config) const = 0;
};

}  // namespace scalvue::state
