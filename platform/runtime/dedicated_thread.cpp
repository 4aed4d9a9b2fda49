/*
 * Runs one io_context on a thread of its own, kept alive by a work guard until stop.
 */
#include "platform/runtime/dedicated_thread.hpp"

namespace platform::runtime {

// The guard keeps run() from returning while no work is queued.
DedicatedThread::DedicatedThread()
    : work_(asio::make_work_guard(context_)), thread_([this] { context_.run(); }) {}

DedicatedThread::~DedicatedThread() {
    stop();
}

asio::any_io_executor DedicatedThread::executor() {
    return context_.get_executor();
}

void DedicatedThread::stop() {
    work_.reset();
    context_.stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace platform::runtime
