#pragma once

// The bookkeeping of the fair read-write lock, shared by every RwLock<T>.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

namespace platform::runtime::detail {

class RwWaiter {
  public:
    explicit RwWaiter(bool writer) : writer_(writer) {}
    virtual ~RwWaiter() = default;
    bool writer() const { return writer_; }
    // The lock is already held on the waiter's behalf; hand it over.
    virtual void grant() = 0;

  private:
    bool writer_;
};

class RwLockCore {
  public:
    bool try_acquire_read();
    bool try_acquire_write();
    // Queues the waiter behind everyone already waiting; grants it (posted) if it is first in
    // line and the lock is free.
    void enqueue(std::unique_ptr<RwWaiter> waiter);
    void release_read();
    void release_write();

  private:
    using Grants = std::deque<std::unique_ptr<RwWaiter>>;
    // Takes the lock for the waiters at the head of the queue that can have it now.
    Grants take_grantable();
    static void hand_over(Grants grants);

    std::mutex mutex_;
    std::size_t readers_ = 0;
    bool writer_ = false;
    std::deque<std::unique_ptr<RwWaiter>> waiters_;
};

}  // namespace platform::runtime::detail
