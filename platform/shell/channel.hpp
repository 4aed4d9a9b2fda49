#pragma once

// The sending end of a channel that the page opened and passed as a command argument in the form
// "__CHANNEL__:<id>". Messages reach the page in the order they were sent; copies share the
// channel, and sends through them are serialised. A send fails once the page is gone.

#include "platform/core/result.hpp"
#include "platform/shell/app_handle.hpp"
#include "platform/shell/page_sink.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform::shell {

class MessageChannel {
  public:
    static constexpr std::string_view kArgumentPrefix = "__CHANNEL__:";

    // The id of "__CHANNEL__:<id>", where <id> is a decimal u32 and nothing else: no sign, no
    // blanks, no other text. Leading zeros are decimal digits like any other.
    static std::optional<std::uint32_t> parse_channel_argument(std::string_view argument);

    // Binds a command argument to the page of `app`; a value that is not a channel argument is
    // refused with a text that says what was expected.
    static platform::Result<MessageChannel, std::string> bind(const nlohmann::json& argument,
                                                              const AppHandle& app);

    std::uint32_t id() const { return shared_->id; }

    platform::Result<void, std::string> send(const nlohmann::ordered_json& message) const;

  private:
    struct Shared {
        std::uint32_t id;
        std::weak_ptr<PageSink> page;
        std::mutex send_mutex;
    };

    explicit MessageChannel(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    std::shared_ptr<Shared> shared_;
};

}  // namespace platform::shell
