#pragma once

// What app.db holds, read through a connection of its own, as another program would read it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace scalvue::integration {

// One row of `axes`; lengths in millimetres as stored.
struct StoredAxis {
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

    friend bool operator==(const StoredAxis&, const StoredAxis&) = default;
};

// The rows of `axes` in axis_index order; empty when the file cannot be read.
std::vector<StoredAxis> stored_axes(const std::filesystem::path& database);

// The value of `key` in `app_config`; none without a row, a NULL or an unreadable file.
std::optional<std::string> stored_config(const std::filesystem::path& database,
                                         const std::string& key);

}  // namespace scalvue::integration
