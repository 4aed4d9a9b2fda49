#pragma once

// How many setting changes have been heard by the persistence listeners and not yet written (or
// dropped). The program waits for it to empty before it exits, so a change made just before the
// window closed is still stored.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace scalvue::persistence {

class Backlog {
  public:
    void add();
    void done();

    // Waits until nothing is outstanding; false when `limit` passed first.
    bool wait_until_empty(std::chrono::steady_clock::duration limit) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable emptied_;
    std::size_t outstanding_ = 0;
};

}  // namespace scalvue::persistence
