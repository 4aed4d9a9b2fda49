/*
 * Binds a page-side channel, named by a string argument made of the prefix and a decimal id, to a
 * weak reference to the page sink. Copies of a channel share one state, and send serialises the
 * message and forwards it under that state's mutex.
 */
#include "platform/shell/channel.hpp"

#include "platform/shell/json_text.hpp"

#include <fmt/core.h>

#include <charconv>

namespace platform::shell {

std::optional<std::uint32_t> MessageChannel::parse_channel_argument(std::string_view argument) {
    if (!argument.starts_with(kArgumentPrefix)) {
        return std::nullopt;
    }
    const std::string_view digits = argument.substr(kArgumentPrefix.size());
    // from_chars takes no sign and no blanks, but it would stop at the first non-digit; the whole
    // rest must be the number.
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // Missing digits, a value past the u32 range such as 4294967296, or trailing text all fail.
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return id;
}

platform::Result<MessageChannel, std::string> MessageChannel::bind(const nlohmann::json& argument,
                                                                   const AppHandle& app) {
    const auto* text = argument.get_ptr<const nlohmann::json::string_t*>();
    const auto id = text ? parse_channel_argument(*text) : std::nullopt;
    if (!id) {
        const std::string found =
            text ? to_json_text(nlohmann::ordered_json(*text)) : argument.type_name();
        return platform::err(
            fmt::format("expected a channel argument \"{}<id>\" with a decimal u32 id, found {}",
                        kArgumentPrefix, found));
    }
    auto shared = std::make_shared<Shared>();
    shared->id = *id;
    shared->page = app.page_sink();
    return MessageChannel(std::move(shared));
}

platform::Result<void, std::string> MessageChannel::send(
    const nlohmann::ordered_json& message) const {
    std::string json = to_json_text(message);
    // Serialised before locking; the lock keeps sends on one channel, from any copy, from
    // overlapping.
    std::lock_guard lock(shared_->send_mutex);
    const auto page = shared_->page.lock();
    if (!page) {
        return platform::err(fmt::format("Channel {} is closed: the page is gone", shared_->id));
    }
    return page->send_channel(shared_->id, std::move(json));
}

}  // namespace platform::shell
