/*
 * Runs the configuration store's loads and saves on a connection the caller supplies, each pairing
 * one fixed SQL text with a small helper. first_optional_text serves the single-value reads from
 * app_config, execute serves the writes, and load_axes steps through its rows itself. Every
 * SQL-layer error is reduced to its message text, so callers see only strings. save_axes wraps
 * save_axis calls in one transaction, and the number of axes shown passes through the same clamp
 * on load and on save.
 */
#include "persistence/queries.hpp"

#include <fmt/format.h>

#include <string_view>
#include <utility>
#include <vector>

#include "persistence/number_axes_shown.hpp"

namespace scalvue::persistence {

namespace {

using platform::err;
using platform::sql::Connection;
using platform::sql::Value;

// At most one row matches, since key is the conflict target of the upserts on app_config.
constexpr std::string_view kLoadDefaultPort =
    "SELECT value FROM app_config WHERE key = 'default_port'";

// Ordering by axis_index is what lets load_axes place the i-th row into axes[i].
constexpr std::string_view kLoadAxes = R"(
        SELECT
            axis_index,
            name,
            linear_offset,
            linear_datum_preset,
            linear_scale,
            linear_angle_gage_pivot_distance,
            axial_offset,
            axial_datum_preset,
            axial_scale,
            axial_angle_gage_pivot_distance,
            units,
            precision,
            fractional_mode
        FROM axes
        ORDER BY axis_index
        )";

constexpr std::string_view kLoadNumberAxesShown =
    "SELECT value FROM app_config WHERE key = 'number_axes_shown'";

constexpr std::string_view kSaveDefaultPort =
    "INSERT INTO app_config (key, value) VALUES ('default_port', ?) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

constexpr std::string_view kDeleteDefaultPort = "DELETE FROM app_config WHERE key = 'default_port'";

// An upsert rather than an UPDATE: a row deleted by hand is made again, so the change is kept
// instead of matching nothing. The columns are listed in the order of the parameters, the index
// last; every NOT NULL column gets its value, and the index is checked against 0..7 before.
constexpr std::string_view kSaveAxis =
    "INSERT INTO axes (name, linear_offset, linear_datum_preset, linear_scale, "
    "linear_angle_gage_pivot_distance, axial_offset, axial_datum_preset, axial_scale, "
    "axial_angle_gage_pivot_distance, units, precision, fractional_mode, axis_index) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT(axis_index) DO UPDATE SET name = excluded.name, "
    "linear_offset = excluded.linear_offset, linear_datum_preset = excluded.linear_datum_preset, "
    "linear_scale = excluded.linear_scale, "
    "linear_angle_gage_pivot_distance = excluded.linear_angle_gage_pivot_distance, "
    "axial_offset = excluded.axial_offset, axial_datum_preset = excluded.axial_datum_preset, "
    "axial_scale = excluded.axial_scale, "
    "axial_angle_gage_pivot_distance = excluded.axial_angle_gage_pivot_distance, "
    "units = excluded.units, precision = excluded.precision, "
    "fractional_mode = excluded.fractional_mode";

// The value is bound as decimal text from std::to_string, the form parse_u8 reads back on load.
constexpr std::string_view kSaveNumberAxesShown =
    "INSERT INTO app_config (key, value) VALUES ('number_axes_shown', ?) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

// The first row's one column as optional text; none without a row.
platform::Result<std::optional<std::string>, std::string> first_optional_text(
    Connection& connection, std::string_view sql) {
    auto statement = connection.prepare(sql);
    if (!statement) {
        return err(std::move(statement).error().message);
    }
    auto found = statement->step();
    if (!found) {
        return err(std::move(found).error().message);
    }
    // A missing row gives none rather than an error; only the first row is read.
    if (!*found) {
        return std::optional<std::string>{};
    }
    auto value = statement->row().optional_text(0);
    if (!value) {
        return err(std::move(value).error().message);
    }
    return std::move(value).value();
}

platform::Result<void, std::string> execute(Connection& connection, std::string_view sql,
                                            std::span<const Value> parameters) {
    auto done = connection.execute(sql, parameters);
    if (!done) {
        return err(std::move(done).error().message);
    }
    return {};
}

}  // namespace

platform::Result<std::optional<std::string>, std::string> load_default_port(
    Connection& connection) {
    return first_optional_text(connection, kLoadDefaultPort);
}

platform::Result<state::Axes, std::string> load_axes(Connection& connection) {
    auto statement = connection.prepare(kLoadAxes);
    if (!statement) {
        return err(std::move(statement).error().message);
    }
    // All rows are collected before any is converted, since the count is known only once stepping
    // ends.
    std::vector<AxisRow> rows;
    while (true) {
        auto more = statement->step();
        if (!more) {
            return err(std::move(more).error().message);
        }
        if (!*more) {
            break;
        }
        auto row = decode_axis_row(statement->row());
        if (!row) {
            return err(std::move(row).error().message);
        }
        rows.push_back(std::move(row).value());
    }
    // Seven rows give "Expected 8 axes in database, found 7"; passing this check also keeps i
    // within the bounds of axes below.
    if (rows.size() != state::kAxisCount) {
        return err(fmt::format("Expected 8 axes in database, found {}", rows.size()));
    }
    state::Axes axes;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto axis = axis_from_row(std::move(rows[i]));
        if (!axis) {
            return err(std::move(axis).error());
        }
        axes[i] = std::move(axis).value();
    }
    return axes;
}

platform::Result<std::optional<std::uint8_t>, std::string> load_number_axes_shown(
    Connection& connection) {
    auto text = first_optional_text(connection, kLoadNumberAxesShown);
    if (!text) {
        return err(std::move(text).error());
    }
    if (!*text) {
        return std::optional<std::uint8_t>{};
    }
    // A stored "12" parses and is clamped to 8 and "0" becomes 1, while "abc" or "300" end the
    // load with the parse error.
    auto number = parse_u8(**text);
    if (!number) {
        return err(std::move(number).error());
    }
    return std::optional<std::uint8_t>(clamp_number_axes_shown(*number));
}

platform::Result<void, std::string> save_default_port(Connection& connection,
                                                      const std::optional<std::string>& port) {
    if (!port) {
        return execute(connection, kDeleteDefaultPort, {});
    }
    // A present but empty name is written as a name, not deleted.
    const Value parameters[] = {*port};
    return execute(connection, kSaveDefaultPort, parameters);
}

platform::Result<void, std::string> save_axis(Connection& connection,
                                              const SaveAxisParameters& parameters) {
    return execute(connection, kSaveAxis, parameters);
}

platform::Result<void, std::string> save_axes(
    Connection& connection, const std::array<SaveAxisParameters, state::kAxisCount>& rows) {
    // IMMEDIATE takes the write lock first, so a busy file fails the whole write at its start.
    if (auto begun = execute(connection, "BEGIN IMMEDIATE", {}); !begun) {
        // A BEGIN that failed left no transaction open, so there is nothing to roll back here.
        return begun;
    }
    for (const auto& row : rows) {
        // The first failing row rolls back the rows already written in this transaction, and its
        // own error is returned; the rollback's result is discarded.
        if (auto saved = save_axis(connection, row); !saved) {
            (void)connection.execute("ROLLBACK");
            return saved;
        }
    }
    auto committed = execute(connection, "COMMIT", {});
    // A failed COMMIT can leave the transaction open, for instance while the file is busy, so it
    // is rolled back only when SQLite has not already ended it.
    if (!committed && !connection.in_autocommit()) {
        (void)connection.execute("ROLLBACK");
    }
    return committed;
}

platform::Result<void, std::string> save_number_axes_shown(Connection& connection,
                                                           std::uint8_t number_axes_shown) {
    // For example, 0 is stored as "1" and 200 as "8".
    const Value parameters[] = {std::to_string(clamp_number_axes_shown(number_axes_shown))};
    return execute(connection, kSaveNumberAxesShown, parameters);
}

}  // namespace scalvue::persistence
