#pragma once

// One row of the table `axes` and its mapping to and from a RealAxis. Both directions go through
// the configuration's JSON form, so the millimetre conversion lives in one place.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/result.hpp"
#include "platform/sql/error.hpp"
#include "platform/sql/statement.hpp"
#include "platform/sql/value.hpp"
#include "state/real_axis.hpp"

namespace scalvue::persistence {

// The columns of the axes table in table order; lengths in millimetres.
struct AxisRow {
    std::int64_t axis_index = 0;
    std::string name;
    double linear_offset = 0;
    double linear_datum_preset = 0;
    double linear_scale = 0;
    std::optional<double> linear_angle_gage_pivot_distance;
    double axial_offset = 0;
    double axial_datum_preset = 0;
    double axial_scale = 0;
    std::optional<double> axial_angle_gage_pivot_distance;
    std::string units;
    std::string precision;
    std::string fractional_mode;
};

// Decodes the current row of the axes query by column position; a value of another type is the
// SQL layer's error naming the column.
platform::Result<AxisRow, platform::sql::Error> decode_axis_row(const platform::sql::Row& row);

// The stored settings of a row as an axis with no status and no readings. Non-finite numbers
// fail as the configuration decoder's nulls (a pivot distance becomes absent); the three texts
// must match exactly, else "Invalid units: ", "Invalid precision: " or
// "Invalid fractional mode: " followed by the text. The row's axis_index is not read.
platform::Result<state::RealAxis, std::string> axis_from_row(AxisRow row);

// The parameters of the axis UPDATE in statement order: the name, the linear and the axial
// values (millimetres; an absent or non-finite pivot distance is NULL), the texts, then the index.
using SaveAxisParameters = std::array<platform::sql::Value, 13>;

// Fails with "Axis index must be between 0 and 7" for an index above 7, or with
// "Invalid linear offset" (datum_preset, scale; then the axial ones) for a length or scale that
// is not finite.
platform::Result<SaveAxisParameters, std::string> save_axis_parameters(const state::RealAxis& axis,
                                                                       std::uint64_t index);

}  // namespace scalvue::persistence
