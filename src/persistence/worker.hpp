#pragma once

// The one writer of the database: it takes save requests off the persistence queue and writes
// them, strictly one after the other, in queue order.

#include <asio/awaitable.hpp>

#include <memory>

#include "persistence/backlog.hpp"
#include "persistence/database.hpp"
#include "persistence/persistence_message.hpp"
#include "platform/runtime/blocking_pool.hpp"
#include "platform/runtime/channel.hpp"

namespace scalvue::persistence {

// Writes one request. A failure is printed on standard error as one line, "WARNING: Failed to
// persist default port: ", "WARNING: Failed to persist axis <index> config: " or
// "WARNING: Failed to persist number_axes_shown: " followed by the error, and the request is
// dropped. Blocks on SQLite.
void persist(const Database& database, const PersistenceMessage& message);

struct WorkerOptions {
    // Set when the start-up could not use the stored axes and runs on the default ones. The rows
    // on file are then still the user's, and the first axis write would replace one of them with
    // values nobody chose: app.db is copied aside (copy_aside) before it, once, and the copy is
    // logged. While the copy fails, axis writes are dropped with their warning line, so that
    // nothing is overwritten that was not kept; the next axis request tries again.
    bool copy_aside_before_axis_write = false;
};

// The worker's handling of its requests, one after the other in the order given. Blocks on SQLite.
class RequestWriter {
  public:
    explicit RequestWriter(Database database, WorkerOptions options = {});

    // persist(), after the copy that `options` ask for when this is the first axis write.
    void write(const PersistenceMessage& message);

  private:
    Database database_;
    bool copy_pending_;
};

// Writes every request until the queue is closed and drained. Each write runs on `blocking`, so a
// slow disk or another program's lock on the file never holds a worker thread; the worker waits
// for it before taking the next request. A failure never ends the worker. Each request handled
// is counted off `backlog`, when given.
asio::awaitable<void> persistence_worker(platform::runtime::Receiver<PersistenceMessage> receiver,
                                         Database database,
                                         platform::runtime::BlockingPool& blocking,
                                         WorkerOptions options = {},
                                         std::shared_ptr<Backlog> backlog = nullptr);

}  // namespace scalvue::persistence
