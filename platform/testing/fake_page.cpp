/*
 * Records what the app sends to the page so tests can inspect it, forwarding each call to an
 * optional observer first. Under the mutex, each send then fails with the injected failure text,
 * refuses a named event, or records the call; fail_with, refuse_event and leave_unrecorded change
 * the outcome of later calls. Readers return copies taken under the lock, and the wait_for methods
 * poll through eventually until enough has arrived or the guard passes.
 */
#include "platform/testing/fake_page.hpp"

#include <algorithm>

namespace platform::testing {

FakePage::FakePage(std::shared_ptr<shell::PageSink> observer) : observer_(std::move(observer)) {}

// Forwarding comes before the failure check, so the observer also sees calls that then fail. A
// refused event is not recorded, and an unrecorded one still succeeds.
Result<void, std::string> FakePage::send_event(std::string_view name, std::string json) {
    if (observer_) {
        (void)observer_->send_event(name, json);
    }
    std::lock_guard lock(mutex_);
    if (failure_) {
        return err(*failure_);
    }
    if (refused_.contains(name)) {
        return err("page refused " + std::string(name));
    }
    if (!unrecorded_.contains(name)) {
        events_.push_back(Event{std::string(name), std::move(json)});
    }
    return {};
}

Result<void, std::string> FakePage::send_channel(std::uint32_t id, std::string json) {
    if (observer_) {
        (void)observer_->send_channel(id, json);
    }
    std::lock_guard lock(mutex_);
    if (failure_) {
        return err(*failure_);
    }
    channel_messages_.push_back(ChannelMessage{id, std::move(json)});
    return {};
}

Result<void, std::string> FakePage::settle(std::uint64_t call_id, bool ok, std::string json) {
    if (observer_) {
        (void)observer_->settle(call_id, ok, json);
    }
    std::lock_guard lock(mutex_);
    if (failure_) {
        return err(*failure_);
    }
    settles_.push_back(Settle{call_id, ok, std::move(json)});
    return {};
}

// Until stop_failing, every send returns this text as its error, yet is still forwarded to the
// observer.
void FakePage::fail_with(std::string text) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(text);
}

void FakePage::stop_failing() {
    std::lock_guard lock(mutex_);
    failure_.reset();
}

void FakePage::refuse_event(std::string name) {
    std::lock_guard lock(mutex_);
    refused_.insert(std::move(name));
}

void FakePage::leave_unrecorded(std::string name) {
    std::lock_guard lock(mutex_);
    unrecorded_.insert(std::move(name));
}

std::vector<FakePage::Event> FakePage::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::string> FakePage::event_names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& event : events_) {
        names.push_back(event.name);
    }
    return names;
}

std::size_t FakePage::event_count(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        events_.begin(), events_.end(), [&](const Event& event) { return event.name == name; }));
}

std::vector<FakePage::ChannelMessage> FakePage::channel_messages() const {
    std::lock_guard lock(mutex_);
    return channel_messages_;
}

std::vector<std::string> FakePage::channel_messages_on(std::uint32_t id) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& message : channel_messages_) {
        if (message.id == id) {
            texts.push_back(message.json);
        }
    }
    return texts;
}

std::vector<FakePage::Settle> FakePage::settles() const {
    std::lock_guard lock(mutex_);
    return settles_;
}

// The lock is taken inside each poll rather than around the whole wait, so sending threads can add
// events between polls.
bool FakePage::wait_for_events(std::size_t count, std::chrono::steady_clock::duration guard) const {
    return eventually(
        [&] {
            std::lock_guard lock(mutex_);
            return events_.size() >= count;
        },
        guard);
}

bool FakePage::wait_for_channel_messages(std::uint32_t id, std::size_t count,
                                         std::chrono::steady_clock::duration guard) const {
    // channel_messages_on takes the lock itself, so this lambda takes none.
    return eventually([&] { return channel_messages_on(id).size() >= count; }, guard);
}

// Returns the first settle recorded for call_id, or nullopt when none arrived before the guard.
// found carries the outcome, so eventually's own result is not needed.
std::optional<FakePage::Settle> FakePage::wait_for_settle(
    std::uint64_t call_id, std::chrono::steady_clock::duration guard) const {
    std::optional<Settle> found;
    (void)eventually(
        [&] {
            std::lock_guard lock(mutex_);
            const auto match = std::find_if(settles_.begin(), settles_.end(),
                                            [&](const Settle& s) { return s.call_id == call_id; });
            if (match != settles_.end()) {
                found = *match;
            }
            return found.has_value();
        },
        guard);
    return found;
}

}  // namespace platform::testing
