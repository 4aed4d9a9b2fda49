#include "persistence/backlog.hpp"

namespace scalvue::persistence {

void Backlog::add() {
    std::lock_guard lock(mutex_);
    ++outstanding_;
}

void Backlog::done() {
    std::lock_guard lock(mutex_);
    if (outstanding_ > 0 && --outstanding_ == 0) {
        emptied_.notify_all();
    }
}

bool Backlog::wait_until_empty(std::chrono::steady_clock::duration limit) const {
    std::unique_lock lock(mutex_);
    return emptied_.wait_for(lock, limit, [&] { return outstanding_ == 0; });
}

}  // namespace scalvue::persistence
