#pragma once

// Tasks on a single-thread io_context that the test steps by hand, so every interleaving is
// fixed.

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <utility>

namespace platform::testing {

struct SteppedContext {
    asio::io_context context;

    // Takes the callable, not its awaitable, so a lambda's captures live as long as the task.
    template <class F>
    void start(F make_task) {
        asio::co_spawn(context, std::move(make_task), asio::detached);
    }
    // Runs what is ready now, and returns when nothing more is.
    void run_ready() {
        context.restart();
        context.poll();
    }
};

}  // namespace platform::testing
