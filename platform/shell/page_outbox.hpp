#pragma once

// The page end of the shell: everything native code sends to the page (replies, events, channel
// messages) is queued here, in call order, and the window backend takes it out in batches, one
// script evaluation per batch, on its main thread. Senders on any thread only queue; `wake` tells
// the backend that a batch has begun.
//
// The outbox also knows what the page in the view has asked for, so that a page that is replaced
// (a new document, or a restart after its web process died) gets nothing meant for the old one:
// replies to the old page's calls are dropped, its channels are closed (sends fail, so the tasks
// feeding them end), and its event registrations are forgotten.

#include "platform/shell/page_sink.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform::shell {

class PageOutbox final : public PageSink {
  public:
    // `wake` is called, outside the outbox's lock, when a message is queued into an empty outbox.
    explicit PageOutbox(std::function<void()> wake);

    // Events that the page does not listen to are dropped here, as delivered.
    platform::Result<void, std::string> send_event(std::string_view name,
                                                   std::string json) override;
    // Fails when the current page has not opened channel `id`.
    platform::Result<void, std::string> send_channel(std::uint32_t id, std::string json) override;
    // A reply to a call of an earlier page is dropped.
    platform::Result<void, std::string> settle(std::uint64_t call_id, bool ok,
                                               std::string json) override;

    // The script that delivers every queued message, in order, to the page's bridge; nullopt when
    // nothing is queued.
    std::optional<std::string> take_batch();

    // The page in the view is gone or replaced: drops the queue and forgets its calls, channels
    // and event registrations.
    void reset_page();

    // The native id of the current page's call `page_id`. A call that `awaited` counts as in
    // flight until it is settled (see wait_for_calls).
    std::uint64_t begin_call(std::uint32_t page_id, bool awaited);
    // Registers every channel argument ("__CHANNEL__:<id>") found in `args` as opened by the
    // current page; true when there was one.
    bool open_channels(const nlohmann::json& args);

    void listen(std::string event, std::uint32_t handler);
    void unlisten(std::string_view event, std::uint32_t handler);

    // Waits until no awaited call is in flight; false when `limit` passed first.
    bool wait_for_calls(std::chrono::steady_clock::duration limit) const;

  private:
    void queue(std::string item);

    std::function<void()> wake_;
    mutable std::mutex mutex_;
    mutable std::condition_variable calls_changed_;
    std::uint32_t generation_ = 0;
    std::vector<std::string> queued_;
    std::set<std::uint64_t> awaited_calls_;
    std::set<std::uint32_t> channels_;
    std::map<std::string, std::set<std::uint32_t>, std::less<>> listeners_;
};

}  // namespace platform::shell
