/*
 * Keeps the stop flag of each running task under a channel id, behind an async write lock, and
 * remembers for a few seconds any stop that found no entry. `register_task`, `stop` and `release`
 * each take the write lock for their whole body, so they see each other's changes in order.
 * Expired early stops are pruned lazily, on each register and stop.
 */
#include "tasks/tasks.hpp"

#include <utility>

namespace scalvue::tasks {

using platform::runtime::StopFlag;

namespace {

void forget_expired(std::unordered_map<std::uint32_t, std::chrono::steady_clock::time_point>& stops,
                    std::chrono::steady_clock::time_point now) {
    // A stop remembered until time t counts as expired at t itself, so one registered exactly
    // kEarlyStopMemory after the stop is not stopped.
    std::erase_if(stops, [now](const auto& stop) { return stop.second <= now; });
}

}  // namespace

Tasks::Tasks(Clock now) : now_(std::move(now)), entries_(Entries{}) {}

asio::awaitable<StopFlag> Tasks::register_task(std::uint32_t id) {
    StopFlag flag;
    auto entries = co_await entries_.write();
    forget_expired(entries->early_stops, now_());
    // An early stop is used once: `erase` removes it, so the next registration under that id runs
    // normally.
    if (entries->early_stops.erase(id) != 0) {
        flag.request_stop();
        co_return flag;
    }
    auto [entry, inserted] = entries->running.try_emplace(id, flag);
    if (!inserted) {
        // The newer flag takes the slot and the replaced flag is set, so the older task sees its
        // stop.
        std::exchange(entry->second, flag).request_stop();
    }
    co_return flag;
}

asio::awaitable<void> Tasks::stop(std::uint32_t id) {
    auto entries = co_await entries_.write();
    const auto now = now_();
    forget_expired(entries->early_stops, now);
    if (auto entry = entries->running.find(id); entry != entries->running.end()) {
        entry->second.request_stop();
        entries->running.erase(entry);
    } else {
        // A repeated stop for an id with no entry overwrites the deadline, extending it from now.
        entries->early_stops[id] = now + kEarlyStopMemory;
    }
}

asio::awaitable<void> Tasks::release(std::uint32_t id, StopFlag flag) {
    // Every flag of a listed entry is set only under this write lock, so an unset flag here
    // means the entry under `id` is still ours.
    auto entries = co_await entries_.write();
    if (!flag.stop_requested()) {
        // Setting the caller's own flag before erasing means a later `release` call with the same
        // flag finds it set and removes nothing.
        flag.request_stop();
        entries->running.erase(id);
    }
}

}  // namespace scalvue::tasks
