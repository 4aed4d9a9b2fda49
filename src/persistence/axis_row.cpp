/*
 * Converts between a row of the axes table and a RealAxis. Reading takes the thirteen columns by
 * position into an AxisRow, keeping the first SQL error, then rebuilds each configuration as JSON
 * for the state decoder and parses the three setting texts. Writing turns each configuration into
 * the state's JSON form and copies its numbers into a fixed array of thirteen statement
 * parameters, checking each required one is a number.
 */
#include "persistence/axis_row.hpp"

#include <nlohmann/json.hpp>

#include <string_view>
#include <utility>

#include "state/app_state.hpp"
#include "state/axis_settings.hpp"
#include "state/decoders.hpp"
#include "state/json_forms.hpp"

namespace scalvue::persistence {

namespace {

using platform::err;
using Json = nlohmann::ordered_json;

// Stores a successful read in `field` and returns true; once `failure` is set, later results are
// ignored, so it keeps the first column's error. If column 3 fails, the fields of columns 4 to 12
// stay at their defaults.
template <class T>
bool take(platform::Result<T, platform::sql::Error> read, T& field,
          std::optional<platform::sql::Error>& failure) {
    if (failure) {
        return false;
    }
    if (!read) {
        failure = std::move(read).error();
        return false;
    }
    field = std::move(read).value();
    return true;
}

// Builds the object the configuration decoder reads; numbers pass through finite_or_null and an
// absent pivot is JSON null, so the decoder judges both cases.
Json config_json(double offset, double datum_preset, double scale,
                 const std::optional<double>& pivot) {
    Json json = Json::object();
    json["offset"] = state::finite_or_null(offset);
    json["datumPreset"] = state::finite_or_null(datum_preset);
    json["scale"] = state::finite_or_null(scale);
    json["angleGagePivotDistance"] = pivot ? state::finite_or_null(*pivot) : Json(nullptr);
    return json;
}

// Parses the text exactly into the setting, or fails with the prefix followed by the text, e.g.
// "Invalid units: xyz" for the text "xyz".
template <state::AxisSetting E>
platform::Result<E, std::string> setting_from_text(const std::string& text,
                                                   std::string_view error_prefix) {
    if (auto value = state::from_text<E>(text)) {
        return *value;
    }
    return err(std::string(error_prefix) + text);
}

// Appends the three numbers of one configuration and its pivot distance, or fails with
// "Invalid <kind> <field>".
platform::Result<void, std::string> append_config(const Json& json, std::string_view kind,
                                                  SaveAxisParameters& parameters,
                                                  std::size_t& next) {
    // Each JSON key with the field name used in its error text; this order fixes the parameter
    // order of offset, datum preset, scale.
    constexpr std::pair<std::string_view, std::string_view> kRequired[] = {
        {"offset", "offset"}, {"datumPreset", "datum_preset"}, {"scale", "scale"}};
    for (const auto& [key, field] : kRequired) {
        const Json& value = json.at(std::string(key));
        if (!value.is_number()) {
            return err("Invalid " + std::string(kind) + " " + std::string(field));
        }
        parameters[next++] = value.get<double>();
    }
    const Json& pivot = json.at("angleGagePivotDistance");
    // A pivot that is not a number, JSON null included, is bound as an empty std::monostate Value
    // instead of failing.
    parameters[next++] = pivot.is_number() ? platform::sql::Value(pivot.get<double>())
                                           : platform::sql::Value(std::monostate{});
    return {};
}

}  // namespace

// Reads columns 0 to 12 in table order; only columns 5 and 9, the pivot distances, accept NULL as
// absent.
platform::Result<AxisRow, platform::sql::Error> decode_axis_row(const platform::sql::Row& row) {
    AxisRow decoded;
    std::optional<platform::sql::Error> failure;
    take(row.integer(0), decoded.axis_index, failure);
    take(row.text(1), decoded.name, failure);
    take(row.real(2), decoded.linear_offset, failure);
    take(row.real(3), decoded.linear_datum_preset, failure);
    take(row.real(4), decoded.linear_scale, failure);
    take(row.optional_real(5), decoded.linear_angle_gage_pivot_distance, failure);
    take(row.real(6), decoded.axial_offset, failure);
    take(row.real(7), decoded.axial_datum_preset, failure);
    take(row.real(8), decoded.axial_scale, failure);
    take(row.optional_real(9), decoded.axial_angle_gage_pivot_distance, failure);
    take(row.text(10), decoded.units, failure);
    take(row.text(11), decoded.precision, failure);
    take(row.text(12), decoded.fractional_mode, failure);
    if (failure) {
        return err(std::move(*failure));
    }
    return decoded;
}

platform::Result<state::RealAxis, std::string> axis_from_row(AxisRow row) {
    // The linear and axial configurations go through the same decoder, and its error text is
    // returned unchanged.
    auto linear = state::decode_linear_config(config_json(row.linear_offset,
                                                          row.linear_datum_preset, row.linear_scale,
                                                          row.linear_angle_gage_pivot_distance));
    if (!linear) {
        return err(std::move(linear).error());
    }
    auto axial = state::decode_linear_config(config_json(row.axial_offset, row.axial_datum_preset,
                                                         row.axial_scale,
                                                         row.axial_angle_gage_pivot_distance));
    if (!axial) {
        return err(std::move(axial).error());
    }
    auto units = setting_from_text<state::Units>(row.units, "Invalid units: ");
    if (!units) {
        return err(std::move(units).error());
    }
    auto precision = setting_from_text<state::Precision>(row.precision, "Invalid precision: ");
    if (!precision) {
        return err(std::move(precision).error());
    }
    auto fractional_mode =
        setting_from_text<state::FractionalMode>(row.fractional_mode, "Invalid fractional mode: ");
    if (!fractional_mode) {
        return err(std::move(fractional_mode).error());
    }
    // Built only after all five parts decoded, so a failure never yields a partly filled axis.
    state::RealAxis axis;
    axis.name = std::move(row.name);
    axis.linear_config = *linear;
    axis.axial_config = *axial;
    axis.units = *units;
    axis.precision = *precision;
    axis.fractional_mode = *fractional_mode;
    return axis;
}

platform::Result<SaveAxisParameters, std::string> save_axis_parameters(const state::RealAxis& axis,
                                                                       std::uint64_t index) {
    // Indexes 0 to 7 pass and 8 fails; the index is unsigned, so no lower bound is needed.
    if (index > 7) {
        return err(std::string(state::kAxisIndexError));
    }
    // `next` walks the array: 0 the name, 1 to 4 linear, 5 to 8 axial, 9 to 11 the texts, 12 the
    // index, filling all thirteen slots.
    SaveAxisParameters parameters;
    std::size_t next = 0;
    parameters[next++] = axis.name;
    if (auto linear = append_config(state::linear_config_to_json(axis.linear_config), "linear",
                                    parameters, next);
        !linear) {
        return err(std::move(linear).error());
    }
    if (auto axial = append_config(state::linear_config_to_json(axis.axial_config), "axial",
                                   parameters, next);
        !axial) {
        return err(std::move(axial).error());
    }
    parameters[next++] = std::string(state::to_text(axis.units));
    parameters[next++] = std::string(state::to_text(axis.precision));
    parameters[next++] = std::string(state::to_text(axis.fractional_mode));
    // Bound as a signed 64-bit integer; the check above keeps it within 0 to 7, so the cast does
    // not change it.
    parameters[next++] = static_cast<std::int64_t>(index);
    return parameters;
}

}  // namespace scalvue::persistence
