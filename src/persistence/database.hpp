#pragma once

// The handle on app.db shared by the start-up loads and the persistence worker.
//
// It is a pool of one connection. After start-up only the worker writes, one statement at a time,
// so more connections would buy nothing but the chance of two writers waiting on each other's
// file lock. The mutex makes each use of the connection (prepare, bind, step) one indivisible
// sequence, whichever thread runs it.

#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "platform/sql/connection.hpp"

namespace scalvue::persistence {

class Database {
  public:
    explicit Database(platform::sql::Connection connection)
        : shared_(std::make_shared<Shared>(std::move(connection))) {}

    // Runs `work` with the connection, one caller at a time. It blocks on SQLite's file I/O and
    // on other connections' locks: call it from the blocking pool, never from a worker thread.
    template <class F>
    std::invoke_result_t<F&, platform::sql::Connection&> with_connection(F&& work) const {
        std::lock_guard lock(shared_->mutex);
        return work(shared_->connection);
    }

  private:
    struct Shared {
        explicit Shared(platform::sql::Connection c) : connection(std::move(c)) {}
        std::mutex mutex;
        platform::sql::Connection connection;
    };
    std::shared_ptr<Shared> shared_;
};

// The configuration store's managed state: the shared database handle.
struct PersistenceState {
    Database database;
};

}  // namespace scalvue::persistence
