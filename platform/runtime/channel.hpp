#pragma once

// A bounded multi-producer, single-consumer queue. Senders wait while it is full and are served
// in arrival order; the receiver waits while it is empty. Closing (by the receiver, or when every
// sender is gone) lets the receiver drain what is queued before it reports the end; a send that
// can no longer be delivered hands its item back.

#include "platform/core/result.hpp"
#include "platform/runtime/detail/posted_handler.hpp"

#include <asio/async_result.hpp>
#include <asio/awaitable.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace platform::runtime {

// A send to a closed channel; the item comes back.
template <class T>
struct SendError {
    T item;
    std::string text() const { return "channel closed"; }
};

// A try_send that could not queue its item now; the item comes back.
template <class T>
struct TrySendError {
    enum class Kind { Full, Closed };
    Kind kind;
    T item;
    bool is_full() const { return kind == Kind::Full; }
    bool is_closed() const { return kind == Kind::Closed; }
    std::string text() const {
        return kind == Kind::Full ? "no available capacity" : "channel closed";
    }
};

// try_receive outcomes besides an item: nothing queued yet, or closed and drained.
struct Empty {
    friend bool operator==(Empty, Empty) = default;
};
struct Closed {
    friend bool operator==(Closed, Closed) = default;
};
template <class T>
using TryReceive = std::variant<T, Empty, Closed>;

template <class T>
class Sender;
template <class T>
class Receiver;
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity);

namespace detail {

template <class T>
class ChannelState {
  public:
    using SendResult = platform::Result<void, SendError<T>>;
    using ReceiveWaiter = PostedHandler<std::optional<T>>;
    using SendWaiter = PostedHandler<SendResult>;
    enum class Outcome { Sent, Full, Closed };

    explicit ChannelState(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

    void add_sender() {
        std::lock_guard lock(mutex_);
        ++senders_;
    }

    void drop_sender() {
        std::optional<ReceiveWaiter> receiver;
        {
            std::lock_guard lock(mutex_);
            if (--senders_ == 0) {
                receiver = std::exchange(receiver_, std::nullopt);
            }
        }
        if (receiver) {
            std::move(*receiver).post(std::nullopt);
        }
    }

    bool is_closed() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }

    // Queues `item` or hands it to the waiting receiver. On Full or Closed the item stays with
    // the caller.
    Outcome try_push(T& item) {
        std::optional<ReceiveWaiter> receiver;
        Outcome outcome;
        {
            std::lock_guard lock(mutex_);
            outcome = place(item, receiver);
        }
        if (receiver) {
            std::move(*receiver).post(std::move(item));
        }
        return outcome;
    }

    // try_push, except that a full channel puts the sender in line until the receiver makes room.
    // One look under one lock: a receiver that empties the queue and starts waiting can never
    // slip in between a look that found the queue full and the sender taking its place in line.
    void push_or_wait(T item, SendWaiter done) {
        std::optional<ReceiveWaiter> receiver;
        Outcome outcome;
        {
            std::lock_guard lock(mutex_);
            outcome = place(item, receiver);
            if (outcome == Outcome::Full) {
                waiting_senders_.push_back(WaitingSender{std::move(item), std::move(done)});
                return;
            }
        }
        if (outcome == Outcome::Closed) {
            std::move(done).post(platform::err(SendError<T>{std::move(item)}));
            return;
        }
        if (receiver) {
            std::move(*receiver).post(std::move(item));
        }
        std::move(done).post(SendResult());
    }

    TryReceive<T> try_pop() {
        std::optional<SendWaiter> admitted;
        std::optional<T> item;
        {
            std::lock_guard lock(mutex_);
            if (items_.empty()) {
                if (closed_ || senders_ == 0) {
                    return Closed{};
                }
                return Empty{};
            }
            item.emplace(std::move(items_.front()));
            items_.pop_front();
            admitted = admit_waiting_sender();
        }
        if (admitted) {
            std::move(*admitted).post(SendResult());
        }
        return std::move(*item);
    }

    // try_pop, except that an empty channel keeps the receiver waiting for the next item or the
    // end.
    void pop_or_wait(ReceiveWaiter receiver) {
        std::optional<SendWaiter> admitted;
        std::optional<T> item;
        {
            std::lock_guard lock(mutex_);
            if (items_.empty()) {
                if (!closed_ && senders_ != 0) {
                    receiver_.emplace(std::move(receiver));
                    return;
                }
            } else {
                item.emplace(std::move(items_.front()));
                items_.pop_front();
                admitted = admit_waiting_sender();
            }
        }
        if (admitted) {
            std::move(*admitted).post(SendResult());
        }
        std::move(receiver).post(std::move(item));
    }

    // Refuses further sends and gives waiting senders their items back; what is queued stays
    // for the receiver to drain.
    void close() {
        std::deque<WaitingSender> refused;
        std::optional<ReceiveWaiter> receiver;
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            refused.swap(waiting_senders_);
            if (items_.empty()) {
                receiver = std::exchange(receiver_, std::nullopt);
            }
        }
        for (auto& sender : refused) {
            std::move(sender.done).post(platform::err(SendError<T>{std::move(sender.item)}));
        }
        if (receiver) {
            std::move(*receiver).post(std::nullopt);
        }
    }

    // The receiver is gone: nothing queued can be delivered any more.
    void drop_receiver() {
        close();
        std::deque<T> dropped;
        std::lock_guard lock(mutex_);
        dropped.swap(items_);
    }

  private:
    struct WaitingSender {
        T item;
        SendWaiter done;
    };

    // Called with the mutex held. Sent: the item is queued, or is to be handed to `receiver`
    // (taken out of its slot here, so that nobody else wakes it); a waiting receiver means an
    // empty queue, so handing the item over keeps the order. Full or Closed: nothing changed.
    Outcome place(T& item, std::optional<ReceiveWaiter>& receiver) {
        if (closed_) {
            return Outcome::Closed;
        }
        // Senders already waiting came first: a newcomer may not overtake them.
        if (items_.size() >= capacity_ || !waiting_senders_.empty()) {
            return Outcome::Full;
        }
        receiver = std::exchange(receiver_, std::nullopt);
        if (!receiver) {
            items_.push_back(std::move(item));
        }
        return Outcome::Sent;
    }

    // Moves the first waiting sender's item into the room just made. Called with the mutex held.
    std::optional<SendWaiter> admit_waiting_sender() {
        if (waiting_senders_.empty()) {
            return std::nullopt;
        }
        auto& first = waiting_senders_.front();
        items_.push_back(std::move(first.item));
        SendWaiter done = std::move(first.done);
        waiting_senders_.pop_front();
        return done;
    }

    mutable std::mutex mutex_;
    const std::size_t capacity_;
    std::size_t senders_ = 1;
    bool closed_ = false;
    std::deque<T> items_;
    std::deque<WaitingSender> waiting_senders_;
    std::optional<ReceiveWaiter> receiver_;
};

}  // namespace detail

// The sending end. Copies share the channel; the channel closes when the last copy is gone.
template <class T>
class Sender {
  public:
    Sender(const Sender& other) : state_(other.state_) { state_->add_sender(); }
    Sender(Sender&& other) noexcept = default;
    Sender& operator=(Sender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~Sender() {
        if (state_) {
            state_->drop_sender();
        }
    }

    // Waits while the channel is full. Fails, with the item given back, once the receiver has
    // closed or is gone.
    asio::awaitable<platform::Result<void, SendError<T>>> send(T item) {
        using SendResult = platform::Result<void, SendError<T>>;
        switch (state_->try_push(item)) {
            case State::Outcome::Sent:
                co_return SendResult();
            case State::Outcome::Closed:
                co_return platform::err(SendError<T>{std::move(item)});
            case State::Outcome::Full:
                break;
        }
        co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(SendResult)>(
            [this, &item](auto handler) {
                state_->push_or_wait(std::move(item),
                                     detail::PostedHandler<SendResult>(std::move(handler)));
            },
            asio::use_awaitable);
    }

    // Never waits: fails with the item given back when the channel is full or closed.
    platform::Result<void, TrySendError<T>> try_send(T item) {
        switch (state_->try_push(item)) {
            case State::Outcome::Sent:
                return {};
            case State::Outcome::Full:
                return platform::err(TrySendError<T>{TrySendError<T>::Kind::Full, std::move(item)});
            case State::Outcome::Closed:
                break;
        }
        return platform::err(TrySendError<T>{TrySendError<T>::Kind::Closed, std::move(item)});
    }

    bool is_closed() const { return state_->is_closed(); }

  private:
    using State = detail::ChannelState<T>;
    friend std::pair<Sender<T>, Receiver<T>> make_channel<T>(std::size_t);
    explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
};

// The receiving end, one per channel. Dropping it closes the channel and drops what is queued.
template <class T>
class Receiver {
  public:
    Receiver(Receiver&& other) noexcept = default;
    Receiver& operator=(Receiver other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    Receiver(const Receiver&) = delete;
    ~Receiver() {
        if (state_) {
            state_->drop_receiver();
        }
    }

    // The next item; nullopt once the channel is closed and drained.
    asio::awaitable<std::optional<T>> receive() {
        auto next = state_->try_pop();
        if (auto* item = std::get_if<T>(&next)) {
            co_return std::move(*item);
        }
        if (std::holds_alternative<Closed>(next)) {
            co_return std::nullopt;
        }
        co_return co_await asio::async_initiate<const asio::use_awaitable_t<>&,
                                                void(std::optional<T>)>(
            [this](auto handler) {
                state_->pop_or_wait(detail::PostedHandler<std::optional<T>>(std::move(handler)));
            },
            asio::use_awaitable);
    }

    // An item, Empty while senders remain, or Closed once closed and drained.
    TryReceive<T> try_receive() { return state_->try_pop(); }

    // Refuses further sends; queued items can still be received.
    void close() { state_->close(); }

  private:
    using State = detail::ChannelState<T>;
    friend std::pair<Sender<T>, Receiver<T>> make_channel<T>(std::size_t);
    explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
};

// A channel holding at most `capacity` items (at least one).
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
    auto state = std::make_shared<detail::ChannelState<T>>(capacity);
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace platform::runtime
