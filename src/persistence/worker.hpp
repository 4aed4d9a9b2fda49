#pragma once

// The one writer of the database: it takes save requests off the persistence queue and writes
// them, strictly one after the other, in queue order. A request whose write fails (another
// program holds the file's lock, the folder became read-only) is not lost: it is held back, the
// newest request for the same setting taking the place of an older one, and tried again after a
// growing pause until it is written.

#include <asio/awaitable.hpp>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "persistence/backlog.hpp"
#include "persistence/database.hpp"
#include "persistence/persistence_message.hpp"
#include "platform/runtime/blocking_pool.hpp"
#include "platform/runtime/channel.hpp"
#include "state/real_axis.hpp"

namespace scalvue::persistence {

// Writes one request. A failure is printed on standard error as one line, "WARNING: Failed to
// persist default port: ", "WARNING: Failed to persist axis <index> config: " or
// "WARNING: Failed to persist number_axes_shown: " followed by the error, and the request is
// dropped. Blocks on SQLite.
void persist(const Database& database, const PersistenceMessage& message);

// The pause before a held-back write is tried again: `first` after the failure, doubling after
// each failed try up to `longest`.
struct RetryBackoff {
    std::chrono::milliseconds first{500};
    std::chrono::milliseconds longest{10'000};
};

struct WorkerOptions {
    // Set when the start-up could not use the stored axes and runs on the default ones. The rows
    // on file are then still the user's: app.db is copied aside (copy_aside) before the first
    // axis write, once, and the copy is logged. That first write then stores all eight axes as
    // the application holds them, in one transaction, so that the next start loads what the user
    // saw instead of falling back again. While the copy fails, axis writes are held back with
    // their warning line, so that nothing is overwritten that was not kept.
    bool copy_aside_before_axis_write = false;
    RetryBackoff retry;
};

// The worker's handling of its requests. Blocks on SQLite.
class RequestWriter {
  public:
    // Each request that is written, dropped or replaced by a newer one is counted off `backlog`,
    // and the settings not yet written (held back, or being written) are published to it, when
    // given.
    explicit RequestWriter(Database database, WorkerOptions options = {},
                           std::shared_ptr<Backlog> backlog = nullptr);

    // A new request. It replaces a held-back request for the same setting and is tried at once;
    // when it fails, its warning line is printed and it is held back. When it is written, the
    // file takes writes again, and the requests held back are tried too. A request whose values
    // can never be written is dropped with its warning line.
    void write(const PersistenceMessage& message);

    // Tries the held-back requests again, oldest first, until one fails; prints nothing.
    void retry();

    bool holds_back() const { return !held_back_.empty(); }

  private:
    enum class Outcome { Written, Refused, Failed };
    struct Attempt {
        Outcome outcome;
        // The warning line of a request that was not written.
        std::string warning;
    };
    struct HeldBack {
        std::string setting;
        PersistenceMessage message;
    };

    Attempt attempt(const PersistenceMessage& message);
    Attempt write_axis(const SaveAxis& request);
    void retry_held_back();
    void finished();
    // The held-back settings, and `in_flight` when given.
    void publish(const std::string* in_flight = nullptr) const;

    Database database_;
    std::shared_ptr<Backlog> backlog_;
    bool copy_pending_;
    // After an axes fallback, the axes as the application holds them (the defaults it started
    // with, and every axis request since) until all eight are written.
    std::optional<state::Axes> unwritten_axes_;
    std::vector<HeldBack> held_back_;
};

// Writes every request until the queue is closed and drained and nothing is held back. Each write
// runs on `blocking`, so a slow disk or another program's lock on the file never holds a worker
// thread; the worker waits for it before taking the next request. While requests are held back,
// new ones are still taken as they come, and the held-back ones are tried after the backoff's
// pause, or at once when the backlog is hurried. A failure never ends the worker.
asio::awaitable<void> persistence_worker(platform::runtime::Receiver<PersistenceMessage> receiver,
                                         Database database,
                                         platform::runtime::BlockingPool& blocking,
                                         WorkerOptions options = {},
                                         std::shared_ptr<Backlog> backlog = nullptr);

}  // namespace scalvue::persistence
