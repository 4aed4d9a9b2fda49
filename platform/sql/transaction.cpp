/*
 * Runs SQL transactions as scoped objects: begin issues BEGIN or BEGIN IMMEDIATE before building
 * the object, commit issues COMMIT, and anything not committed rolls back on destruction.
 */
#include "platform/sql/transaction.hpp"

#include <utility>

namespace platform::sql {

Result<Transaction, Error> Transaction::begin(Connection& connection, Mode mode) {
    auto begun = connection.execute(mode == Mode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
    if (!begun) {
        return err(std::move(begun).error());
    }
    return Transaction(connection);
}

// The moved-from object gets null, so its destructor skips the rollback.
Transaction::Transaction(Transaction&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)) {}

Transaction::~Transaction() {
    rollback();
}

Result<void, Error> Transaction::commit() {
    auto committed = connection_->execute("COMMIT");
    if (!committed) {
        // A failed COMMIT can leave the transaction open, so it is rolled back before the error is
        // returned.
        rollback();
        return committed;
    }
    // Null marks the transaction as finished, so the destructor issues no ROLLBACK.
    connection_ = nullptr;
    return {};
}

void Transaction::rollback() {
    // Some failures (a full disk, for one) already rolled the transaction back inside SQLite.
    if (connection_ != nullptr && !connection_->in_autocommit()) {
        (void)connection_->execute("ROLLBACK");
    }
    connection_ = nullptr;
}

}  // namespace platform::sql
