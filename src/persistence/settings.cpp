/*
 * Builds the StoredSettings the application starts from inside one borrowed connection, reading
 * the default port, the axes and the number of axes shown in that order. Each read stands alone,
 * so a failure in one never stops the next, and each field keeps its struct default unless its own
 * load succeeds. Only an axes failure raises the flag that tells callers the rows on file were not
 * used.
 */
#include "persistence/settings.hpp"

#include <utility>

#include "persistence/queries.hpp"
#include "platform/log/log.hpp"

namespace scalvue::persistence {

StoredSettings load_settings(const Database& database) {
    return database.with_connection([](platform::sql::Connection& connection) {
        StoredSettings settings;

        auto default_port = load_default_port(connection);
        if (default_port) {
            settings.default_port = std::move(default_port).value();
        }

        auto axes = load_axes(connection);
        if (axes) {
            settings.axes = std::move(axes).value();
        } else {
            platform::log::error("WARNING: Failed to load axes, using defaults: " + axes.error());
            settings.axes = state::default_axes();
            settings.default_axes_used = true;
        }

        auto number_axes_shown = load_number_axes_shown(connection);
        if (!number_axes_shown) {
            platform::log::error("WARNING: Failed to load number_axes_shown, using default: " +
                                 number_axes_shown.error());
        } else if (*number_axes_shown) {
            // The first * unwraps the result and the second the optional inside it; an empty
            // optional means nothing is stored, so the 8 stays without any log line.
            settings.number_axes_shown = **number_axes_shown;
        }
        return settings;
    });
}

}  // namespace scalvue::persistence
