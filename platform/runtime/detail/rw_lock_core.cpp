/*
 * Keeps a reader count, a writer flag and a FIFO of waiters under one mutex; each enqueue or
 * release grants the lock to the head waiters that can take it, and wakes them only after the
 * mutex is released.
 */
#include "platform/runtime/detail/rw_lock_core.hpp"

namespace platform::runtime::detail {

bool RwLockCore::try_acquire_read() {
    std::lock_guard lock(mutex_);
    // Any queued waiter turns a fast-path reader away, so a newcomer never overtakes a waiting
    // writer.
    if (writer_ || !waiters_.empty()) {
        return false;
    }
    ++readers_;
    return true;
}

bool RwLockCore::try_acquire_write() {
    std::lock_guard lock(mutex_);
    if (writer_ || readers_ != 0 || !waiters_.empty()) {
        return false;
    }
    writer_ = true;
    return true;
}

void RwLockCore::enqueue(std::unique_ptr<RwWaiter> waiter) {
    Grants grants;
    {
        std::lock_guard lock(mutex_);
        waiters_.push_back(std::move(waiter));
        grants = take_grantable();
    }
    hand_over(std::move(grants));
}

void RwLockCore::release_read() {
    Grants grants;
    {
        std::lock_guard lock(mutex_);
        --readers_;
        grants = take_grantable();
    }
    hand_over(std::move(grants));
}

void RwLockCore::release_write() {
    Grants grants;
    {
        std::lock_guard lock(mutex_);
        writer_ = false;
        grants = take_grantable();
    }
    hand_over(std::move(grants));
}

RwLockCore::Grants RwLockCore::take_grantable() {
    Grants grants;
    // Grants in order until a writer meets readers: with the lock free, a queue of reader, reader,
    // writer, reader grants both readers and then stops at the writer.
    while (!waiters_.empty() && !writer_) {
        auto& next = waiters_.front();
        if (next->writer()) {
            if (readers_ != 0) {
                break;
            }
            writer_ = true;
        } else {
            ++readers_;
        }
        grants.push_back(std::move(next));
        waiters_.pop_front();
    }
    return grants;
}

void RwLockCore::hand_over(Grants grants) {
    for (auto& waiter : grants) {
        waiter->grant();
    }
}

}  // namespace platform::runtime::detail
