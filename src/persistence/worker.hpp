#pragma once

// The one writer of the database: it takes save requests off the persistence queue and writes
// them, strictly one after the other, in queue order.

#include <asio/awaitable.hpp>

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

// Writes every request until the queue is closed and drained. Each write runs on `blocking`, so a
// slow disk or another program's lock on the file never holds a worker thread; the worker waits
// for it before taking the next request. A failure never ends the worker.
asio::awaitable<void> persistence_worker(platform::runtime::Receiver<PersistenceMessage> receiver,
                                         Database database,
                                         platform::runtime::BlockingPool& blocking);

}  // namespace scalvue::persistence
