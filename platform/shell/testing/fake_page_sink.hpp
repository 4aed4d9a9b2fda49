#pragma once

// A page for tests: records everything the shell sends, in order, and can be told to refuse.

#include "platform/shell/page_sink.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::shell::testing {

class FakePageSink : public PageSink {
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

    platform::Result<void, std::string> send_event(std::string_view name,
                                                   std::string json) override;
    platform::Result<void, std::string> send_channel(std::uint32_t id, std::string json) override;
    platform::Result<void, std::string> settle(std::uint64_t call_id, bool ok,
                                               std::string json) override;

    // From now on every call fails with `text` and records nothing.
    void fail_with(std::string text);
    void stop_failing();

    std::vector<Event> events() const;
    std::vector<ChannelMessage> channel_messages() const;
    std::vector<Settle> settles() const;

    // Waits until call `call_id` is settled; nullopt when `timeout` passes first. The time-out
    // only turns a hang into a test failure.
    std::optional<Settle> wait_for_settle(std::uint64_t call_id,
                                          std::chrono::milliseconds timeout) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable settled_;
    std::optional<std::string> failure_;
    std::vector<Event> events_;
    std::vector<ChannelMessage> channel_messages_;
    std::vector<Settle> settles_;
};

}  // namespace platform::shell::testing
