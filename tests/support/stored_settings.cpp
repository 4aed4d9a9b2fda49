/*
 * Reads the app's database back through a connection opened here, without creating the file, so
 * tests can compare what was stored. Each function opens its own connection, prepares one query
 * and steps it. Any failure to open, prepare, bind or step gives an empty result instead of an
 * error. Cells of an unexpected type become sentinels such as -1.0 or "<not text>", so the row
 * differs from what a test expects.
 */
#include "support/stored_settings.hpp"

#include "platform/sql/connection.hpp"

#include <utility>

namespace scalvue::integration {

namespace {

std::optional<platform::sql::Connection> open(const std::filesystem::path& database) {
    // With create = false a missing file stays missing: the read fails instead of making an empty
    // database.
    auto connection = platform::sql::Connection::open(database, {.create = false});
    if (!connection) {
        return std::nullopt;
    }
    return std::move(connection).value();
}

}  // namespace

std::vector<StoredAxis> stored_axes(const std::filesystem::path& database) {
    auto connection = open(database);
    if (!connection) {
        return {};
    }
    auto statement = connection->prepare(
        "SELECT name, linear_offset, linear_datum_preset, linear_scale, "
        "linear_angle_gage_pivot_distance, axial_offset, axial_datum_preset, axial_scale, "
        "axial_angle_gage_pivot_distance, units, precision, fractional_mode "
        "FROM axes ORDER BY axis_index");
    if (!statement) {
        return {};
    }
    std::vector<StoredAxis> axes;
    while (true) {
        auto stepped = statement->step();
        // A false step means the rows ran out, and the list is returned. A failed step drops the
        // rows already read, so callers never see a partial table.
        if (!stepped || !*stepped) {
            return stepped ? axes : std::vector<StoredAxis>{};
        }
        const auto row = statement->row();
        StoredAxis axis;
        // A cell of the wrong type becomes "<not text>" or -1.0 instead of ending the read, so a
        // mismatch shows up when the test compares rows.
        axis.name = row.text(0).value_or("<not text>");
        axis.linear_offset = row.real(1).value_or(-1.0);
        axis.linear_datum_preset = row.real(2).value_or(-1.0);
        axis.linear_scale = row.real(3).value_or(-1.0);
        axis.linear_angle_gage_pivot_distance = row.optional_real(4).value_or(-1.0);
        axis.axial_offset = row.real(5).value_or(-1.0);
        axis.axial_datum_preset = row.real(6).value_or(-1.0);
        axis.axial_scale = row.real(7).value_or(-1.0);
        axis.axial_angle_gage_pivot_distance = row.optional_real(8).value_or(-1.0);
        axis.units = row.text(9).value_or("<not text>");
        axis.precision = row.text(10).value_or("<not text>");
        axis.fractional_mode = row.text(11).value_or("<not text>");
        axes.push_back(std::move(axis));
    }
}

std::optional<std::string> stored_config(const std::filesystem::path& database,
                                         const std::string& key) {
    auto connection = open(database);
    if (!connection) {
        return std::nullopt;
    }
    auto statement = connection->prepare("SELECT value FROM app_config WHERE key = ?");
    // The key is bound as the single parameter instead of being spliced into the SQL.
    if (!statement || !statement->bind(1, platform::sql::Value(key))) {
        return std::nullopt;
    }
    auto stepped = statement->step();
    if (!stepped || !*stepped) {
        return std::nullopt;
    }
    // Only the first matching row is read. value_or(nullopt) turns an unreadable cell and a NULL
    // into the same none.
    return statement->row().optional_text(0).value_or(std::nullopt);
}

}  // namespace scalvue::integration
