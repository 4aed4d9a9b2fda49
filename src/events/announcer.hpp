/*
 * Turns the state's change callbacks into change events: each override wraps its arguments in the
 * matching payload and hands it to the emitter. The four callbacks for the default port, the
 * connected port, a cleared axis status and an axis position go through emit_event, which prints a
 * failure to standard error and returns nothing. The other overrides return the emitter's Outcome,
 * so their caller decides what a failed emit means. announce_through builds the shared, const
 * announcer over the shell's Emitter.
 */
#pragma once

// `EventAnnouncer`: the state's changes announced as the change events, through an AppHandle or
// an Emitter of the shell.

#include "events/emit.hpp"
#include "events/payloads.hpp"
#include "platform/shell/app_handle.hpp"
#include "state/change_announcer.hpp"

#include <memory>
#include <utility>

namespace scalvue::events {

// Emitter needs a const emit for every payload type used below, whose result converts to Outcome;
// the template lets the same class run over an AppHandle or a shell Emitter.
template <class Emitter>
class EventAnnouncer final : public state::ChangeAnnouncer {
  public:
    explicit EventAnnouncer(Emitter emitter) : emitter_(std::move(emitter)) {}

    void default_port_changed(const std::optional<std::string>& port) const override {
        emit_event(emitter_, DefaultPortChanged{port});
    }
    void connected_port_changed(
        const std::optional<orvex_hardware::DevicePort>& port) const override {
        emit_event(emitter_, ConnectedPortChanged{port});
    }
    // Sends the same payload as axis_status_changed; the two differ only in whether a failed emit
    // is printed or returned.
    void axis_status_cleared(std::size_t axis, const state::AxisStatus& status) const override {
        emit_event(emitter_, AxisStatusChanged{axis, status});
    }
    void axis_position_changed(
        std::size_t axis, const std::optional<orvex_hardware::corrections::LengthMM>& linear,
        const std::optional<orvex_hardware::corrections::AngleDegrees>& angular) const override {
        emit_event(emitter_, AxisPositionChanged{axis, linear, angular});
    }

    // The emitter's result is returned as it is, so a failure reaches the caller instead of
    // standard error.
    Outcome axis_status_changed(std::size_t axis, const state::AxisStatus& status) const override {
        return emitter_.emit(AxisStatusChanged{axis, status});
    }
    Outcome axis_name_changed(std::size_t axis, const std::string& name) const override {
        return emitter_.emit(AxisNameChanged{axis, name});
    }
    Outcome axis_units_changed(std::size_t axis, state::Units units) const override {
        return emitter_.emit(AxisUnitsChanged{axis, units});
    }
    Outcome axis_precision_changed(std::size_t axis, state::Precision precision) const override {
        return emitter_.emit(AxisPrecisionChanged{axis, precision});
    }
    Outcome axis_fractional_mode_changed(std::size_t axis,
                                         state::FractionalMode mode) const override {
        return emitter_.emit(AxisFractionalModeChanged{axis, mode});
    }
    Outcome axis_linear_config_changed(
        std::size_t axis,
        const orvex_hardware::corrections::LinearAxisConfiguration& config) const override {
        return emitter_.emit(AxisLinearConfigChanged{axis, config});
    }
    Outcome axis_axial_config_changed(
        std::size_t axis,
        const orvex_hardware::corrections::LinearAxisConfiguration& config) const override {
        return emitter_.emit(AxisAxialConfigChanged{axis, config});
    }

  private:
    // Held by value and used from const methods, so its emit must be callable on a const object.
    Emitter emitter_;
};

// For AppState, which must not keep its app alive: the Emitter holds the app weakly.
inline std::shared_ptr<const state::ChangeAnnouncer> announce_through(
    platform::shell::Emitter emitter) {
    return std::make_shared<const EventAnnouncer<platform::shell::Emitter>>(std::move(emitter));
}

}  // namespace scalvue::events
