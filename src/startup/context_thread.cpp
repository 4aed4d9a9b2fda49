/*
 * Runs a builder to completion on a new pthread with a larger stack, while the caller blocks in
 * pthread_join. Every failure flushes stdio and ends the process with _exit(101), skipping
 * destructors and atexit handlers: an exception out of the builder, a stack size that cannot be
 * set, or a thread that cannot be created.
 */
#include "startup/context_thread.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>

namespace scalvue::startup {

namespace {

// `build` points at the caller's std::function, which stays alive because run_on_context_thread
// joins before returning.
void* run_build(void* build) {
    try {
        (*static_cast<const std::function<void()>*>(build))();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Failed to create the GTK shell's application context: %s\n",
                     error.what());
        std::fflush(nullptr);
        ::_exit(101);
    }
    return nullptr;
}

[[noreturn]] void stop(int error) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(error));
    std::fflush(nullptr);
    ::_exit(101);
}

}  // namespace

void run_on_context_thread(const std::function<void()>& build) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (const int error = pthread_attr_setstacksize(&attributes, kContextThreadStack); error != 0) {
        stop(error);
    }
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, &run_build,
                                     const_cast<std::function<void()>*>(&build));
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        stop(error);
    }
    pthread_setname_np(thread, "app-context");
    // The join makes the builder's side effects visible to the caller once this returns.
    pthread_join(thread, nullptr);
}

}  // namespace scalvue::startup
