#pragma once

// The application context is built once, on a thread of its own with an 8 MiB stack, while the
// main thread waits.

#include <cstddef>
#include <functional>

namespace scalvue::startup {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// Runs `build` on a new thread with an 8 MiB stack and waits for it. When no such thread can be
// created, prints "unable to create thread with 8MiB stack" and the system error on standard
// error and ends the process with status 101; so does an exception escaping `build`.
void run_on_context_thread(const std::function<void()>& build);

}  // namespace scalvue::startup
