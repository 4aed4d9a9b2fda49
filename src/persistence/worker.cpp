#include "persistence/worker.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <utility>

#include "persistence/axis_row.hpp"
#include "persistence/queries.hpp"

namespace scalvue::persistence {

namespace {

// One write, so that lines of other threads cannot cut into it.
void warn(const std::string& line) {
    std::fputs(line.c_str(), stderr);
}

struct Writer {
    platform::sql::Connection& connection;

    void operator()(const SaveDefaultPort& request) const {
        if (auto saved = save_default_port(connection, request.port); !saved) {
            warn(fmt::format("WARNING: Failed to persist default port: {}\n", saved.error()));
        }
    }

    void operator()(const SaveAxis& request) const {
        auto parameters = save_axis_parameters(request.axis, request.index);
        auto saved =
            parameters
                ? save_axis(connection, *parameters)
                : platform::Result<void, std::string>(platform::err(std::move(parameters).error()));
        if (!saved) {
            warn(fmt::format("WARNING: Failed to persist axis {} config: {}\n", request.index,
                             saved.error()));
        }
    }

    void operator()(const SaveNumberAxesShown& request) const {
        if (auto saved = save_number_axes_shown(connection, request.number_axes_shown); !saved) {
            warn(fmt::format("WARNING: Failed to persist number_axes_shown: {}\n", saved.error()));
        }
    }
};

}  // namespace

void persist(const Database& database, const PersistenceMessage& message) {
    database.with_connection(
        [&](platform::sql::Connection& connection) { std::visit(Writer{connection}, message); });
}

asio::awaitable<void> persistence_worker(platform::runtime::Receiver<PersistenceMessage> receiver,
                                         Database database,
                                         platform::runtime::BlockingPool& blocking) {
    while (auto message = co_await receiver.receive()) {
        co_await platform::runtime::run_blocking(
            blocking, [&database, &message] { persist(database, *message); });
    }
}

}  // namespace scalvue::persistence
