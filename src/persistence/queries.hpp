#pragma once

// Every SQL statement of the configuration store. Values reach SQL only as bound parameters.
// All of these block on SQLite: run them through Database::with_connection off the worker pool.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "persistence/axis_row.hpp"
#include "platform/core/result.hpp"
#include "platform/sql/connection.hpp"
#include "state/real_axis.hpp"

namespace scalvue::persistence {

// The stored port name; none without a row or with a NULL value. An empty text stays a name.
platform::Result<std::optional<std::string>, std::string> load_default_port(
    platform::sql::Connection& connection);

// The eight axes in axis_index order. Every row must decode; then there must be exactly eight
// ("Expected 8 axes in database, found N"); then each converts with axis_from_row, the first
// failure ending the load.
platform::Result<state::Axes, std::string> load_axes(platform::sql::Connection& connection);

// The stored number of axes shown, clamped to 1..8; none without a row or with a NULL value.
platform::Result<std::optional<std::uint8_t>, std::string> load_number_axes_shown(
    platform::sql::Connection& connection);

// With a port, inserts or replaces the default port; without one, deletes it.
platform::Result<void, std::string> save_default_port(platform::sql::Connection& connection,
                                                      const std::optional<std::string>& port);

// Rewrites the settings of one row; a row that was deleted is made again with them.
platform::Result<void, std::string> save_axis(platform::sql::Connection& connection,
                                              const SaveAxisParameters& parameters);

// Rewrites every row from `rows` in one transaction: all of them are written, or none.
platform::Result<void, std::string> save_axes(
    platform::sql::Connection& connection,
    const std::array<SaveAxisParameters, state::kAxisCount>& rows);

// Clamps to 1..8 and inserts or replaces the value.
platform::Result<void, std::string> save_number_axes_shown(platform::sql::Connection& connection,
                                                           std::uint8_t number_axes_shown);

}  // namespace scalvue::persistence
