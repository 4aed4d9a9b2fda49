#pragma once

// A FIFO-fair async read-write lock that owns its value. Readers share, writers are alone, and
// everyone is served in arrival order: a reader that arrives after a waiting writer waits too,
// so a stream of readers can never starve a writer. A released lock is handed to the next
// waiter by posting to that waiter's executor, never by resuming it on the releasing thread.

#include "platform/runtime/detail/posted_handler.hpp"
#include "platform/runtime/detail/rw_lock_core.hpp"

#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/use_awaitable.hpp>

#include <memory>
#include <optional>
#include <utility>

namespace platform::runtime {

template <class T>
class RwLock;

// Shared access while alive. Move-only; releasing hands the lock on.
template <class T>
class ReadGuard {
  public:
    ReadGuard(ReadGuard&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
    ReadGuard& operator=(ReadGuard&& other) noexcept {
        if (this != &other) {
            release();
            lock_ = std::exchange(other.lock_, nullptr);
        }
        return *this;
    }
    ~ReadGuard() { release(); }

    const T& operator*() const { return lock_->value_; }
    const T* operator->() const { return &lock_->value_; }

  private:
    friend class RwLock<T>;
    explicit ReadGuard(RwLock<T>* lock) : lock_(lock) {}
    void release() {
        if (lock_ != nullptr) {
            std::exchange(lock_, nullptr)->core_.release_read();
        }
    }

    RwLock<T>* lock_;
};

// Exclusive access while alive. Move-only; releasing hands the lock on.
template <class T>
class WriteGuard {
  public:
    WriteGuard(WriteGuard&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
    WriteGuard& operator=(WriteGuard&& other) noexcept {
        if (this != &other) {
            release();
            lock_ = std::exchange(other.lock_, nullptr);
        }
        return *this;
    }
    ~WriteGuard() { release(); }

    T& operator*() const { return lock_->value_; }
    T* operator->() const { return &lock_->value_; }

  private:
    friend class RwLock<T>;
    explicit WriteGuard(RwLock<T>* lock) : lock_(lock) {}
    void release() {
        if (lock_ != nullptr) {
            std::exchange(lock_, nullptr)->core_.release_write();
        }
    }

    RwLock<T>* lock_;
};

// The lock must outlive every guard and every waiter; share it (std::shared_ptr) between tasks.
template <class T>
class RwLock {
  public:
    explicit RwLock(T value) : value_(std::move(value)) {}
    RwLock(const RwLock&) = delete;
    RwLock& operator=(const RwLock&) = delete;

    asio::awaitable<ReadGuard<T>> read() {
        if (auto guard = try_read()) {
            co_return std::move(*guard);
        }
        co_return co_await wait_for<ReadGuard<T>>(false);
    }

    asio::awaitable<WriteGuard<T>> write() {
        if (auto guard = try_write()) {
            co_return std::move(*guard);
        }
        co_return co_await wait_for<WriteGuard<T>>(true);
    }

    // Succeeds only when nobody waits and the lock can be shared right now.
    std::optional<ReadGuard<T>> try_read() {
        if (!core_.try_acquire_read()) {
            return std::nullopt;
        }
        return ReadGuard<T>(this);
    }

    // Succeeds only when nobody holds or waits for the lock.
    std::optional<WriteGuard<T>> try_write() {
        if (!core_.try_acquire_write()) {
            return std::nullopt;
        }
        return WriteGuard<T>(this);
    }

  private:
    friend class ReadGuard<T>;
    friend class WriteGuard<T>;

    template <class Guard>
    class Waiter final : public detail::RwWaiter {
      public:
        Waiter(RwLock* lock, bool writer, detail::PostedHandler<Guard> handler)
            : detail::RwWaiter(writer), lock_(lock), handler_(std::move(handler)) {}
        void grant() override { std::move(handler_).post(Guard(lock_)); }

      private:
        RwLock* lock_;
        detail::PostedHandler<Guard> handler_;
    };

    template <class Guard>
    asio::awaitable<Guard> wait_for(bool writer) {
        return asio::async_initiate<const asio::use_awaitable_t<>&, void(Guard)>(
            [this, writer](auto handler) {
                core_.enqueue(std::make_unique<Waiter<Guard>>(
                    this, writer, detail::PostedHandler<Guard>(std::move(handler))));
            },
            asio::use_awaitable);
    }

    detail::RwLockCore core_;
    T value_;
};

}  // namespace platform::runtime
