#include "persistence/schema.hpp"

#include <fmt/format.h>

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace scalvue::persistence {

namespace {

using platform::err;
using platform::sql::Connection;
using platform::sql::Error;
using platform::sql::Value;

// The comparison with these lists is positional, so their order must follow the column order the
// migrations create.
constexpr std::array<std::string_view, 2> kAppConfigColumns = {"key", "value"};
constexpr std::array<std::string_view, 13> kAxesColumns = {
    "axis_index",      "name",
    "linear_offset",   "linear_datum_preset",
    "linear_scale",    "linear_angle_gage_pivot_distance",
    "axial_offset",    "axial_datum_preset",
    "axial_scale",     "axial_angle_gage_pivot_distance",
    "units",           "precision",
    "fractional_mode",
};

// The CREATE TABLE text of table `name`, or none when there is no such table. Names are matched
// as SQLite resolves them, without regard to ASCII case.
platform::Result<std::optional<std::string>, Error> table_sql(Connection& connection,
                                                              std::string_view name) {
    auto statement = connection.prepare(
        "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE");
    if (!statement) {
        return err(std::move(statement).error());
    }
    if (auto bound = statement->bind(1, Value(std::string(name))); !bound) {
        return err(std::move(bound).error());
    }
    auto found = statement->step();
    if (!found) {
        return err(std::move(found).error());
    }
    // No row means no table of that name; the type filter also leaves out a view or index of that
    // name.
    if (!*found) {
        return std::optional<std::string>{};
    }
    auto sql = statement->row().text(0);
    if (!sql) {
        return err(std::move(sql).error());
    }
    return std::optional<std::string>{std::move(sql).value()};
}

platform::Result<std::vector<std::string>, Error> column_names(Connection& connection,
                                                               std::string_view table) {
    auto statement = connection.prepare("SELECT name FROM pragma_table_info(?) ORDER BY cid");
    if (!statement) {
        return err(std::move(statement).error());
    }
    if (auto bound = statement->bind(1, Value(std::string(table))); !bound) {
        return err(std::move(bound).error());
    }
    std::vector<std::string> names;
    while (true) {
        auto more = statement->step();
        if (!more) {
            return err(std::move(more).error());
        }
        if (!*more) {
            return names;
        }
        auto name = statement->row().text(0);
        if (!name) {
            return err(std::move(name).error());
        }
        names.push_back(std::move(name).value());
    }
}

template <std::size_t N>
platform::Result<std::optional<std::string>, Error> table_fault(
    Connection& connection, std::string_view table,
    const std::array<std::string_view, N>& expected) {
    auto names = column_names(connection, table);
    if (!names) {
        return err(std::move(names).error());
    }
    // Every table has at least one column, so an empty list means nothing of that name has
    // columns.
    if (names->empty()) {
        return std::optional<std::string>(fmt::format("the table {} is missing", table));
    }
    // Both count and order must match: an extra, missing or swapped column yields "the table axes
    // has the columns (…), not (…)".
    if (!std::equal(names->begin(), names->end(), expected.begin(), expected.end())) {
        return std::optional<std::string>(fmt::format("the table {} has the columns ({}), not ({})",
                                                      table, fmt::join(*names, ", "),
                                                      fmt::join(expected, ", ")));
    }
    return std::optional<std::string>{};
}

}  // namespace

platform::Result<std::optional<std::string>, Error> find_schema_fault(Connection& connection) {
    auto app_config = table_fault(connection, "app_config", kAppConfigColumns);
    // An error or a fault in app_config is returned as it is, so axes is examined only once
    // app_config is sound.
    if (!app_config || *app_config) {
        return app_config;
    }
    return table_fault(connection, "axes", kAxesColumns);
}

platform::Result<std::optional<std::int64_t>, Error> read_schema_level(Connection& connection) {
    using Level = std::optional<std::int64_t>;
    auto app_config = table_sql(connection, "app_config");
    if (!app_config) {
        return err(std::move(app_config).error());
    }
    auto axes = table_sql(connection, "axes");
    if (!axes) {
        return err(std::move(axes).error());
    }
    // Neither table means an empty file at level 0; having only one of them leads to the fault
    // check below and yields none.
    if (!*app_config && !*axes) {
        return Level(0);
    }
    auto fault = find_schema_fault(connection);
    if (!fault) {
        return err(std::move(fault).error());
    }
    // A view of that name has the columns but is no table of ours.
    if (*fault || !*app_config || !*axes) {
        return Level();
    }
    // Migrations 3 and 4 only widen the CHECK lists of `axes`.
    if (axes->value().find("'16ths_simplified'") != std::string::npos) {
        return Level(4);
    }
    if (axes->value().find("'ft'") != std::string::npos) {
        return Level(3);
    }
    // Migration 2 only adds this row, and nothing ever deletes it.
    auto statement =
        connection.prepare("SELECT count(*) FROM app_config WHERE key = 'number_axes_shown'");
    if (!statement) {
        return err(std::move(statement).error());
    }
    auto found = statement->step();
    if (!found) {
        return err(std::move(found).error());
    }
    // count(*) always yields exactly one row, so the step result needs no row test; a count above
    // zero gives level 2, otherwise level 1.
    auto count = statement->row().integer(0);
    if (!count) {
        return err(std::move(count).error());
    }
    return Level(*count > 0 ? 2 : 1);
}

}  // namespace scalvue::persistence
