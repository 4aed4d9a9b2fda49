#pragma once

#include "platform/core/result.hpp"
#include "platform/sql/connection.hpp"
#include "platform/sql/error.hpp"

namespace platform::sql {

// An explicit transaction that rolls back unless committed.
class Transaction {
  public:
    enum class Mode {
        Deferred,   // takes locks as statements need them
        Immediate,  // takes the write lock at once
    };

    static Result<Transaction, Error> begin(Connection& connection, Mode mode);

    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    Result<void, Error> commit();

  private:
    explicit Transaction(Connection& connection) : connection_(&connection) {}
    void rollback();

    Connection* connection_;  // null once committed or rolled back
};

}  // namespace platform::sql
