/*
 * Implements PageSink for one web view. Senders format each reply, event or channel message as a
 * small JSON array text and append it to a queue under one mutex, and take_batch splices the whole
 * queue into one call of the page's bridge function. A 32-bit generation counter, bumped by
 * reset_page, sits in the high half of every native call id, so settle can tell the current page's
 * calls from a replaced page's. The same mutex guards the channel and listener sets that gate
 * sends, and the awaited-call set that wait_for_calls watches.
 */
#include "platform/shell/page_outbox.hpp"

#include "platform/shell/channel.hpp"
#include "platform/shell/json_text.hpp"

#include <fmt/core.h>

namespace platform::shell {

namespace {

// The page's bridge receives one array per batch; each item is an array whose first element says
// what it is: 0 a reply [0, call id, ok, value], 1 an event [1, name, payload], 2 a channel
// message [2, channel id, message]. The JSON texts are spliced in as they are: JSON is a script
// expression.
constexpr std::string_view kBatchStart = "window.__SCALVUE_IPC__([";
constexpr std::string_view kBatchEnd = "]);";

// A native call id keeps the generation in its high 32 bits and the page's id in the low 32:
// generation 2 with page id 7 gives 8589934599.
std::uint32_t generation_of(std::uint64_t call_id) {
    return static_cast<std::uint32_t>(call_id >> 32);
}

std::uint32_t page_id_of(std::uint64_t call_id) {
    return static_cast<std::uint32_t>(call_id & 0xFFFF'FFFFu);
}

// Every channel argument anywhere in `args`. The walk keeps its own stack, so that no nesting of
// the page's data can exhaust the thread's.
std::set<std::uint32_t> collect_channels(const nlohmann::json& args) {
    std::set<std::uint32_t> channels;
    std::vector<const nlohmann::json*> unvisited{&args};
    while (!unvisited.empty()) {
        const nlohmann::json& value = *unvisited.back();
        unvisited.pop_back();
        if (const auto* text = value.get_ptr<const nlohmann::json::string_t*>()) {
            if (const auto id = MessageChannel::parse_channel_argument(*text)) {
                channels.insert(*id);
            }
        } else if (value.is_structured()) {
            // Object members and array elements are pushed alike; only string values are tested as
            // channel arguments, so an object key never is.
            for (const auto& member : value) {
                unvisited.push_back(&member);
            }
        }
    }
    return channels;
}

}  // namespace

PageOutbox::PageOutbox(std::function<void()> wake) : wake_(std::move(wake)) {}

void PageOutbox::queue(std::string item) {
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        // Only the item that finds the queue empty wakes the backend; later items join the same
        // pending batch.
        first = queued_.empty();
        queued_.push_back(std::move(item));
    }
    // wake runs outside the lock, so a wake that calls take_batch right away does not block on it.
    if (first && wake_) {
        wake_();
    }
}

platform::Result<void, std::string> PageOutbox::send_event(std::string_view name,
                                                           std::string json) {
    {
        std::lock_guard lock(mutex_);
        const auto listened = listeners_.find(name);
        // An event with no listener, or whose last handler was unlistened, is dropped and still
        // reported as sent.
        if (listened == listeners_.end() || listened->second.empty()) {
            return {};
        }
    }
    // The name goes through JSON encoding as a string, while the payload text is spliced in as
    // given.
    queue(fmt::format("[1,{},{}]", to_json_text(nlohmann::ordered_json(std::string(name))), json));
    return {};
}

platform::Result<void, std::string> PageOutbox::send_channel(std::uint32_t id, std::string json) {
    {
        std::lock_guard lock(mutex_);
        if (!channels_.contains(id)) {
            return platform::err(fmt::format("Channel {} is closed: the page is gone", id));
        }
    }
    queue(fmt::format("[2,{},{}]", id, json));
    return {};
}

platform::Result<void, std::string> PageOutbox::settle(std::uint64_t call_id, bool ok,
                                                       std::string json) {
    {
        std::lock_guard lock(mutex_);
        // The call leaves the awaited set even when its page is gone, because reset_page keeps
        // that set and wait_for_calls still waits on it.
        if (awaited_calls_.erase(call_id) > 0) {
            calls_changed_.notify_all();
        }
        if (generation_of(call_id) != generation_) {
            return {};
        }
    }
    // The reply names the call by the page's own 32-bit id, the number the bridge gave it.
    queue(fmt::format("[0,{},{},{}]", page_id_of(call_id), ok ? "true" : "false", json));
    return {};
}

std::optional<std::string> PageOutbox::take_batch() {
    std::vector<std::string> items;
    {
        std::lock_guard lock(mutex_);
        // The queue is swapped out under the lock and the script is built outside it, so senders
        // are not held up.
        items.swap(queued_);
    }
    if (items.empty()) {
        return std::nullopt;
    }
    std::string script(kBatchStart);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            script += ',';
        }
        script += items[i];
    }
    script += kBatchEnd;
    return script;
}

void PageOutbox::reset_page() {
    std::lock_guard lock(mutex_);
    // Bumping the generation makes settle drop every reply to a call begun before this point.
    ++generation_;
    queued_.clear();
    channels_.clear();
    listeners_.clear();
}

std::uint64_t PageOutbox::begin_call(std::uint32_t page_id, bool awaited) {
    std::lock_guard lock(mutex_);
    const std::uint64_t call_id = (std::uint64_t{generation_} << 32) | page_id;
    if (awaited) {
        awaited_calls_.insert(call_id);
    }
    return call_id;
}

bool PageOutbox::open_channels(const nlohmann::json& args) {
    auto found_channels = collect_channels(args);
    if (found_channels.empty()) {
        return false;
    }
    std::lock_guard lock(mutex_);
    channels_.merge(found_channels);
    return true;
}

void PageOutbox::listen(std::string event, std::uint32_t handler) {
    std::lock_guard lock(mutex_);
    listeners_[std::move(event)].insert(handler);
}

void PageOutbox::unlisten(std::string_view event, std::uint32_t handler) {
    std::lock_guard lock(mutex_);
    if (const auto listened = listeners_.find(event); listened != listeners_.end()) {
        listened->second.erase(handler);
    }
}

bool PageOutbox::wait_for_calls(std::chrono::steady_clock::duration limit) const {
    std::unique_lock lock(mutex_);
    // The predicate guards against spurious wakeups; settle notifies only when it removed an
    // awaited call.
    return calls_changed_.wait_for(lock, limit, [&] { return awaited_calls_.empty(); });
}

}  // namespace platform::shell
