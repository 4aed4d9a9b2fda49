/*
 * Keeps the outstanding count and the unsaved list under one mutex, and wakes waiters on emptied_
 * when done brings the count to zero.
 */
#include "persistence/backlog.hpp"

#include <utility>

namespace scalvue::persistence {

void Backlog::add() {
    std::lock_guard lock(mutex_);
    ++outstanding_;
}

void Backlog::done() {
    std::lock_guard lock(mutex_);
    // A done with nothing outstanding is ignored, so the count never wraps below zero; only the
    // step to zero notifies.
    if (outstanding_ > 0 && --outstanding_ == 0) {
        emptied_.notify_all();
    }
}

bool Backlog::wait_until_empty(std::chrono::steady_clock::duration limit) const {
    std::unique_lock lock(mutex_);
    return emptied_.wait_for(lock, limit, [&] { return outstanding_ == 0; });
}

void Backlog::set_unsaved(std::vector<std::string> settings) {
    std::lock_guard lock(mutex_);
    unsaved_ = std::move(settings);
}

std::vector<std::string> Backlog::unsaved() const {
    std::lock_guard lock(mutex_);
    return unsaved_;
}

std::size_t Backlog::outstanding() const {
    std::lock_guard lock(mutex_);
    return outstanding_;
}

}  // namespace scalvue::persistence
