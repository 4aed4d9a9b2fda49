#pragma once

// The page of the tests: records everything the shell sends, in order, and lets a test wait for a
// reply or an event. It can be told to refuse everything, or only the events of some names, and
// can hand everything to an observer first (a benchmark's clock, for one).

#include "platform/shell/page_sink.hpp"
#include "platform/testing/eventually.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform::testing {

class FakePage : public shell::PageSink {
  public:
    struct Event {
        std::string name;
        std::string json;
        friend bool operator==(const Event&, const Event&) = default;
    };
    struct ChannelMessage {
        std::uint32_t id;
        std::string json;
        friend bool operator==(const ChannelMessage&, const ChannelMessage&) = default;
    };
    struct Settle {
        std::uint64_t call_id;
        bool ok;
        std::string json;
        friend bool operator==(const Settle&, const Settle&) = default;
    };

    // `observer`, when given, sees everything sent to the page before it is recorded or refused;
    // what it answers is ignored.
    explicit FakePage(std::shared_ptr<shell::PageSink> observer = nullptr);

    Result<void, std::string> send_event(std::string_view name, std::string json) override;
    Result<void, std::string> send_channel(std::uint32_t id, std::string json) override;
    Result<void, std::string> settle(std::uint64_t call_id, bool ok, std::string json) override;

    // From now on every call fails with `text` and records nothing.
    void fail_with(std::string text);
    void stop_failing();
    // From now on the events named `name` fail and are not recorded; everything else still
    // reaches the page.
    void refuse_event(std::string name);
    // From now on the events named `name` are accepted but not recorded, so that a long stream
    // does not grow the recording.
    void leave_unrecorded(std::string name);

    std::vector<Event> events() const;
    std::vector<std::string> event_names() const;
    // How many events named `name` have been recorded so far.
    std::size_t event_count(std::string_view name) const;
    std::vector<ChannelMessage> channel_messages() const;
    // The JSON texts sent on channel `id`, in order.
    std::vector<std::string> channel_messages_on(std::uint32_t id) const;
    std::vector<Settle> settles() const;

    // True once `count` events have been recorded; false when the guard passes first.
    bool wait_for_events(std::size_t count,
                         std::chrono::steady_clock::duration guard = kEventuallyGuard) const;
    // True once channel `id` has carried `count` messages; false when the guard passes first.
    bool wait_for_channel_messages(
        std::uint32_t id, std::size_t count,
        std::chrono::steady_clock::duration guard = kEventuallyGuard) const;
    // The reply to call `call_id`; nullopt when the guard passes first.
    std::optional<Settle> wait_for_settle(
        std::uint64_t call_id, std::chrono::steady_clock::duration guard = kEventuallyGuard) const;

  private:
    std::shared_ptr<shell::PageSink> observer_;
    mutable std::mutex mutex_;
    std::optional<std::string> failure_;
    std::set<std::string, std::less<>> refused_;
    std::set<std::string, std::less<>> unrecorded_;
    std::vector<Event> events_;
    std::vector<ChannelMessage> channel_messages_;
    std::vector<Settle> settles_;
};

}  // namespace platform::testing
