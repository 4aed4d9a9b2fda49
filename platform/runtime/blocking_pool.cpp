/*
 * Wraps an asio::thread_pool for blocking work; destruction stops and joins it.
 */
#include "platform/runtime/blocking_pool.hpp"

#include <algorithm>

namespace platform::runtime {

// A request for zero threads still gets one.
BlockingPool::BlockingPool(std::size_t threads) : pool_(std::max<std::size_t>(threads, 1)) {}

BlockingPool::~BlockingPool() {
    stop();
}

asio::thread_pool::executor_type BlockingPool::executor() {
    return pool_.get_executor();
}

void BlockingPool::stop() {
    pool_.stop();
    pool_.join();
}

}  // namespace platform::runtime
