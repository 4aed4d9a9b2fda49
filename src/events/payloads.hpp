/*
 * Declares the change payloads, the EventPayloads tuple that lists them, their to_json functions
 * and the EventName specializations that give each its event name. kTypeName names a payload in
 * failed-emit lines on standard error, apart from its event name. A static_assert over the tuple
 * stops the build when two payloads share an event name, and change_event_table hands the same
 * tuple to the builder. Field defaults give a default-built payload defined values.
 */
#pragma once

// The change events. Each payload type has one event name (its own name in kebab-case)
// and a JSON form whose keys are its snake_case field names; nested records keep their own forms
// (camelCase "datumPreset", "comPort"). Payloads are copies taken when the change was made.

#include "platform/shell/event_registry.hpp"
#include "state/axis_settings.hpp"
#include "state/axis_status.hpp"

#include <nlohmann/json.hpp>
#include <orvex_hardware/corrections/linear.hpp>
#include <orvex_hardware/messages/device_port.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace scalvue::events {

struct DefaultPortChanged {
    // This is the name printed in "Failed to emit ... event" lines, not the event name the page
    // receives.
    static constexpr std::string_view kTypeName = "DefaultPortChanged";
    // Never emitted as null, but the form allows it.
    std::optional<std::string> port;
};

struct ConnectedPortChanged {
    static constexpr std::string_view kTypeName = "ConnectedPortChanged";
    // Null after a disconnect.
    std::optional<orvex_hardware::DevicePort> port;
};

struct AxisNameChanged {
    static constexpr std::string_view kTypeName = "AxisNameChanged";
    // Written to JSON as a plain number under the "axis" key.
    std::size_t axis = 0;
    std::string name;
};

struct AxisLinearConfigChanged {
    static constexpr std::string_view kTypeName = "AxisLinearConfigChanged";
    std::size_t axis = 0;
    orvex_hardware::corrections::LinearAxisConfiguration linear_config;
};

struct AxisAxialConfigChanged {
    static constexpr std::string_view kTypeName = "AxisAxialConfigChanged";
    std::size_t axis = 0;
    // Same configuration type as the linear event; only the event name and the "axial_config" key
    // tell them apart.
    orvex_hardware::corrections::LinearAxisConfiguration axial_config;
};

struct AxisUnitsChanged {
    static constexpr std::string_view kTypeName = "AxisUnitsChanged";
    std::size_t axis = 0;
    state::Units units = state::Units::Millimeters;
};

struct AxisPrecisionChanged {
    static constexpr std::string_view kTypeName = "AxisPrecisionChanged";
    std::size_t axis = 0;
    state::Precision precision = state::Precision::ThreeDp;
};

struct AxisFractionalModeChanged {
    static constexpr std::string_view kTypeName = "AxisFractionalModeChanged";
    std::size_t axis = 0;
    state::FractionalMode fractional_mode = state::FractionalMode::Decimal;
};

// Sent both when the status changes and when it is cleared, through different callbacks of the
// announcer.
struct AxisStatusChanged {
    static constexpr std::string_view kTypeName = "AxisStatusChanged";
    std::size_t axis = 0;
    state::AxisStatus status;
};

struct AxisPositionChanged {
    static constexpr std::string_view kTypeName = "AxisPositionChanged";
    std::size_t axis = 0;
    // Written in millimetres, or null.
    std::optional<orvex_hardware::corrections::LengthMM> linear;
    // Written in degrees, or null.
    std::optional<orvex_hardware::corrections::AngleDegrees> angular;
};

// Registered so the page's bindings know it; nothing emits it.
struct AxisChanged {
    static constexpr std::string_view kTypeName = "AxisChanged";
    std::size_t axis = 0;
    std::string name;
    orvex_hardware::corrections::LinearAxisConfiguration linear_config;
    state::Units units = state::Units::Millimeters;
    state::Precision precision = state::Precision::ThreeDp;
    state::FractionalMode fractional_mode = state::FractionalMode::Decimal;
    state::AxisStatus status;
};

// A uint8_t holds 0 to 255, matching the u8 range the command accepts.
struct NumberAxesShownChanged {
    static constexpr std::string_view kTypeName = "NumberAxesShownChanged";
    std::uint8_t number_axes_shown = 8;
};

// Every payload type, in the order the builder registers them.
using EventPayloads = std::tuple<DefaultPortChanged, ConnectedPortChanged, AxisNameChanged,
                                 AxisLinearConfigChanged, AxisAxialConfigChanged, AxisUnitsChanged,
                                 AxisPrecisionChanged, AxisFractionalModeChanged, AxisStatusChanged,
                                 AxisPositionChanged, AxisChanged, NumberAxesShownChanged>;

// Found by argument-dependent lookup in this namespace, so assigning a payload to an ordered_json
// calls these.
void to_json(nlohmann::ordered_json& json, const DefaultPortChanged& payload);
void to_json(nlohmann::ordered_json& json, const ConnectedPortChanged& payload);
void to_json(nlohmann::ordered_json& json, const AxisNameChanged& payload);
void to_json(nlohmann::ordered_json& json, const AxisLinearConfigChanged& payload);
void to_json(nlohmann::ordered_json& json, const AxisAxialConfigChanged& payload);
void to_json(nlohmann::ordered_json& json, const AxisUnitsChanged& payload);
void to_json(nlohmann::ordered_json& json, const AxisPrecisionChanged& payload);
void to_json(nlohmann::ordered_json& json, const AxisFractionalModeChanged& payload);
void to_json(nlohmann::ordered_json& json, const AxisStatusChanged& payload);
void to_json(nlohmann::ordered_json& json, const AxisPositionChanged& payload);
void to_json(nlohmann::ordered_json& json, const AxisChanged& payload);
void to_json(nlohmann::ordered_json& json, const NumberAxesShownChanged& payload);

}  // namespace scalvue::events

// Each use specializes the shell's EventName for one payload and sets its kebab-case event name;
// the macro is undefined right after the list.
#define SCALVUE_EVENT_NAME(Payload, name)                         \
    template <>                                                   \
    struct platform::shell::EventName<scalvue::events::Payload> { \
        static constexpr std::string_view value = name;           \
    }

SCALVUE_EVENT_NAME(DefaultPortChanged, "default-port-changed");
SCALVUE_EVENT_NAME(ConnectedPortChanged, "connected-port-changed");
SCALVUE_EVENT_NAME(AxisNameChanged, "axis-name-changed");
SCALVUE_EVENT_NAME(AxisLinearConfigChanged, "axis-linear-config-changed");
SCALVUE_EVENT_NAME(AxisAxialConfigChanged, "axis-axial-config-changed");
SCALVUE_EVENT_NAME(AxisUnitsChanged, "axis-units-changed");
SCALVUE_EVENT_NAME(AxisPrecisionChanged, "axis-precision-changed");
SCALVUE_EVENT_NAME(AxisFractionalModeChanged, "axis-fractional-mode-changed");
SCALVUE_EVENT_NAME(AxisStatusChanged, "axis-status-changed");
SCALVUE_EVENT_NAME(AxisPositionChanged, "axis-position-changed");
SCALVUE_EVENT_NAME(AxisChanged, "axis-changed");
SCALVUE_EVENT_NAME(NumberAxesShownChanged, "number-axes-shown-changed");

#undef SCALVUE_EVENT_NAME

namespace scalvue::events {

// Unpacks the tuple into the pack that event_names_distinct takes, so the check covers every
// listed payload.
template <class Payloads>
struct DistinctEventNames;
template <class... P>
struct DistinctEventNames<std::tuple<P...>> {
    static constexpr bool value = platform::shell::event_names_distinct<P...>;
};
// Fails the build, not a run, when two listed payloads map to the same event name.
static_assert(DistinctEventNames<EventPayloads>::value, "two change events share a name");

// The change events for the builder's registry, in registration order.
std::vector<platform::shell::EventEntry> change_event_table();

}  // namespace scalvue::events
