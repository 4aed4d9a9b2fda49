#pragma once

// `eventually`: the one wait of the tests for something that happens on another thread. It polls
// `condition` every few milliseconds; the guard only turns a hang into a failure, so it is
// generous enough for a loaded machine.

#include <chrono>
#include <functional>
#include <thread>

namespace platform::testing {

inline constexpr std::chrono::seconds kEventuallyGuard{20};

// False when the guard passed first.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::steady_clock::duration guard = kEventuallyGuard) {
    const auto deadline = std::chrono::steady_clock::now() + guard;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace platform::testing
