#pragma once

// Joins the worker pool and the blocking pool before either is destroyed. Work on each pool posts
// to the other (run_blocking hands work over and back), so until both are joined a thread of one
// may still be inside a post to the other. Declare it right after the two pools and before
// anything that runs on them: it is then destroyed after those, and before the pools.

#include "platform/runtime/blocking_pool.hpp"
#include "platform/runtime/worker_pool.hpp"

namespace platform::runtime {

class PoolShutdown {
  public:
    PoolShutdown(WorkerPool& workers, BlockingPool& blocking)
        : workers_(workers), blocking_(blocking) {}
    ~PoolShutdown() {
        workers_.stop();
        blocking_.stop();
    }
    PoolShutdown(const PoolShutdown&) = delete;
    PoolShutdown& operator=(const PoolShutdown&) = delete;

  private:
    WorkerPool& workers_;
    BlockingPool& blocking_;
};

}  // namespace platform::runtime
