#pragma once

// A type-erased, move-only completion handler that takes one value. Waking a waiter always goes
// through its own executor: a waiter is never resumed inline on the thread that releases.

#include <asio/associated_executor.hpp>
#include <asio/post.hpp>

#include <memory>
#include <utility>

namespace platform::runtime::detail {

template <class Arg>
class PostedHandler {
  public:
    template <class Handler>
    explicit PostedHandler(Handler handler)
        : impl_(std::make_unique<Impl<Handler>>(std::move(handler))) {}

    // Hands `arg` to the handler on the handler's executor. If that executor shuts down before
    // running it, `arg` is destroyed with the queued work (guards release, items drop).
    void post(Arg arg) && {
        auto impl = std::move(impl_);
        impl->post(std::move(arg));
    }

  private:
    struct Base {
        virtual ~Base() = default;
        virtual void post(Arg arg) = 0;
    };

    template <class Handler>
    struct Impl final : Base {
        explicit Impl(Handler h) : handler(std::move(h)) {}
        void post(Arg arg) override {
            auto executor = asio::get_associated_executor(handler);
            asio::post(executor, [h = std::move(handler), a = std::move(arg)]() mutable {
                std::move(h)(std::move(a));
            });
        }
        Handler handler;
    };

    std::unique_ptr<Base> impl_;
};

}  // namespace platform::runtime::detail
