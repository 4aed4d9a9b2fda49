#pragma once

#include <atomic>
#include <memory>

namespace platform::runtime {

// A shared stop request: every copy sees the same flag.
class StopFlag {
  public:
    StopFlag() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

    void request_stop() { flag_->store(true, std::memory_order_release); }
    bool stop_requested() const { return flag_->load(std::memory_order_acquire); }

  private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace platform::runtime
