/*
 * Writes each change payload as an ordered JSON object, so keys come out in the order they are set
 * here. Configurations, device ports, lengths and angles go through the json_forms helpers.
 * change_event_table turns the EventPayloads tuple into the shell's event entries.
 */
#include "events/payloads.hpp"

#include "state/json_forms.hpp"

namespace scalvue::events {

using Json = nlohmann::ordered_json;

void to_json(Json& json, const DefaultPortChanged& payload) {
    json = Json::object();
    // An empty port becomes an explicit null, so the "port" key is always present.
    json["port"] = payload.port ? Json(*payload.port) : Json(nullptr);
}

void to_json(Json& json, const ConnectedPortChanged& payload) {
    json = Json::object();
    json["port"] = state::optional_device_port_to_json(payload.port);
}

void to_json(Json& json, const AxisNameChanged& payload) {
    json = Json::object();
    json["axis"] = payload.axis;
    json["name"] = payload.name;
}

void to_json(Json& json, const AxisLinearConfigChanged& payload) {
    json = Json::object();
    json["axis"] = payload.axis;
    // The configuration keeps its own camelCase form inside the snake_case payload key.
    json["linear_config"] = state::linear_config_to_json(payload.linear_config);
}

void to_json(Json& json, const AxisAxialConfigChanged& payload) {
    json = Json::object();
    json["axis"] = payload.axis;
    json["axial_config"] = state::linear_config_to_json(payload.axial_config);
}

void to_json(Json& json, const AxisUnitsChanged& payload) {
    json = Json::object();
    json["axis"] = payload.axis;
    json["units"] = payload.units;
}

void to_json(Json& json, const AxisPrecisionChanged& payload) {
    json = Json::object();
    json["axis"] = payload.axis;
    json["precision"] = payload.precision;
}

void to_json(Json& json, const AxisFractionalModeChanged& payload) {
    json = Json::object();
    json["axis"] = payload.axis;
    json["fractional_mode"] = payload.fractional_mode;
}

void to_json(Json& json, const AxisStatusChanged& payload) {
    json = Json::object();
    json["axis"] = payload.axis;
    json["status"] = payload.status;
}

void to_json(Json& json, const AxisPositionChanged& payload) {
    json = Json::object();
    json["axis"] = payload.axis;
    // A missing reading is written as null rather than left out, so both "linear" and "angular"
    // always appear.
    json["linear"] = payload.linear ? state::millimetres_json(*payload.linear) : Json(nullptr);
    json["angular"] = payload.angular ? state::degrees_json(*payload.angular) : Json(nullptr);
}

// Writes the same key order and forms as the single-field events, so a consumer can share parsing
// between them.
void to_json(Json& json, const AxisChanged& payload) {
    json = Json::object();
    json["axis"] = payload.axis;
    json["name"] = payload.name;
    json["linear_config"] = state::linear_config_to_json(payload.linear_config);
    json["units"] = payload.units;
    json["precision"] = payload.precision;
    json["fractional_mode"] = payload.fractional_mode;
    json["status"] = payload.status;
}

void to_json(Json& json, const NumberAxesShownChanged& payload) {
    json = Json::object();
    json["number_axes_shown"] = payload.number_axes_shown;
}

namespace {
// Takes a null pointer of the tuple type only to deduce P..., so no tuple is ever built.
template <class... P>
std::vector<platform::shell::EventEntry> table_of(const std::tuple<P...>*) {
    return platform::shell::event_table<P...>();
}
}  // namespace

// The list of events comes from EventPayloads alone; a type added to that tuple is registered here
// in its tuple position.
std::vector<platform::shell::EventEntry> change_event_table() {
    return table_of(static_cast<const EventPayloads*>(nullptr));
}

}  // namespace scalvue::events
