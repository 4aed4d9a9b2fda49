#include "persistence/worker.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "persistence/axis_row.hpp"
#include "persistence/queries.hpp"
#include "persistence/set_aside.hpp"
#include "platform/log/log.hpp"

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

// Keeps the stored axes that the start-up could not use before the first axis write replaces
// one of their rows. True when the write may go ahead.
bool copy_stored_axes_aside(const Database& database, const SaveAxis& request) {
    auto copy = database.with_connection([](platform::sql::Connection& connection) {
        return copy_aside(connection, std::chrono::system_clock::now());
    });
    if (!copy) {
        warn(fmt::format(
            "WARNING: Failed to persist axis {} config: cannot first copy the database aside: {}\n",
            request.index, copy.error()));
        return false;
    }
    platform::log::warn(
        "Copied the database aside before the first axis change overwrites stored axes that "
        "could not be loaded",
        {platform::log::text("backup", copy->string())});
    return true;
}

}  // namespace

void persist(const Database& database, const PersistenceMessage& message) {
    database.with_connection(
        [&](platform::sql::Connection& connection) { std::visit(Writer{connection}, message); });
}

RequestWriter::RequestWriter(Database database, WorkerOptions options)
    : database_(std::move(database)), copy_pending_(options.copy_aside_before_axis_write) {}

void RequestWriter::write(const PersistenceMessage& message) {
    const auto* axis = std::get_if<SaveAxis>(&message);
    if (axis != nullptr && copy_pending_) {
        if (!copy_stored_axes_aside(database_, *axis)) {
            return;
        }
        copy_pending_ = false;
    }
    persist(database_, message);
}

asio::awaitable<void> persistence_worker(platform::runtime::Receiver<PersistenceMessage> receiver,
                                         Database database,
                                         platform::runtime::BlockingPool& blocking,
                                         WorkerOptions options, std::shared_ptr<Backlog> backlog) {
    RequestWriter writer(std::move(database), options);
    while (auto message = co_await receiver.receive()) {
        co_await platform::runtime::run_blocking(blocking,
                                                 [&writer, &message] { writer.write(*message); });
        if (backlog) {
            backlog->done();
        }
    }
}

}  // namespace scalvue::persistence
