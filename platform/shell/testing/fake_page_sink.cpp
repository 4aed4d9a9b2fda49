/*
 * Records each event, channel message and settle the shell sends, under one mutex, so tests can
 * read while other threads send. Once fail_with has been called, every send returns the stored
 * text and records nothing until stop_failing. A recorded settle wakes wait_for_settle, and the
 * getters return copies taken under the lock.
 */
#include "platform/shell/testing/fake_page_sink.hpp"

#include <algorithm>

namespace platform::shell::testing {

platform::Result<void, std::string> FakePageSink::send_event(std::string_view name,
                                                             std::string json) {
    std::lock_guard lock(mutex_);
    if (failure_) {
        return platform::err(*failure_);
    }
    events_.push_back(Event{std::string(name), std::move(json)});
    return {};
}

platform::Result<void, std::string> FakePageSink::send_channel(std::uint32_t id, std::string json) {
    std::lock_guard lock(mutex_);
    if (failure_) {
        return platform::err(*failure_);
    }
    channel_messages_.push_back(ChannelMessage{id, std::move(json)});
    return {};
}

platform::Result<void, std::string> FakePageSink::settle(std::uint64_t call_id, bool ok,
                                                         std::string json) {
    std::lock_guard lock(mutex_);
    if (failure_) {
        return platform::err(*failure_);
    }
    settles_.push_back(Settle{call_id, ok, std::move(json)});
    // Notifies after the push while still holding the lock, so a woken waiter sees the new settle;
    // a refused settle wakes nobody.
    settled_.notify_all();
    return {};
}

void FakePageSink::fail_with(std::string text) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(text);
}

void FakePageSink::stop_failing() {
    std::lock_guard lock(mutex_);
    failure_.reset();
}

std::vector<FakePageSink::Event> FakePageSink::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<FakePageSink::ChannelMessage> FakePageSink::channel_messages() const {
    std::lock_guard lock(mutex_);
    return channel_messages_;
}

std::vector<FakePageSink::Settle> FakePageSink::settles() const {
    std::lock_guard lock(mutex_);
    return settles_;
}

std::optional<FakePageSink::Settle> FakePageSink::wait_for_settle(
    std::uint64_t call_id, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    std::optional<Settle> found;
    // The predicate runs under the lock before the first wait and after each wake, so a settle
    // recorded before the call is found at once. The first settle with that id is the one
    // returned.
    settled_.wait_for(lock, timeout, [&] {
        const auto match = std::find_if(settles_.begin(), settles_.end(),
                                        [&](const Settle& s) { return s.call_id == call_id; });
        if (match != settles_.end()) {
            found = *match;
        }
        return found.has_value();
    });
    return found;
}

}  // namespace platform::shell::testing
