#include "tasks/tasks.hpp"

#include <utility>

namespace scalvue::tasks {

using platform::runtime::StopFlag;

Tasks::Tasks() : entries_({}) {}

asio::awaitable<StopFlag> Tasks::register_task(std::uint32_t id) {
    StopFlag flag;
    auto entries = co_await entries_.write();
    auto [entry, inserted] = entries->try_emplace(id, flag);
    if (!inserted) {
        std::exchange(entry->second, flag).request_stop();
    }
    co_return flag;
}

asio::awaitable<void> Tasks::stop(std::uint32_t id) {
    auto entries = co_await entries_.write();
    if (auto entry = entries->find(id); entry != entries->end()) {
        entry->second.request_stop();
        entries->erase(entry);
    }
}

asio::awaitable<void> Tasks::release(std::uint32_t id, StopFlag flag) {
    // Every flag of a listed entry is set only under this write lock, so an unset flag here
    // means the entry under `id` is still ours.
    auto entries = co_await entries_.write();
    if (!flag.stop_requested()) {
        flag.request_stop();
        entries->erase(id);
    }
}

}  // namespace scalvue::tasks
