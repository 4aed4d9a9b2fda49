#include "platform/shell/page_message.hpp"

#include <fmt/core.h>

#include <limits>

namespace platform::shell {

namespace {

std::optional<std::uint32_t> call_id(const nlohmann::json& message) {
    const auto id = message.find("id");
    if (id == message.end() || !id->is_number_unsigned()) {
        return std::nullopt;
    }
    const auto value = id->get<std::uint64_t>();
    if (value > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

platform::Err<PageMessageError> refused(std::string text, std::optional<std::uint32_t> id) {
    return platform::err(PageMessageError{std::move(text), id});
}

}  // namespace

platform::Result<PageMessage, PageMessageError> parse_page_message(std::string_view text) {
    if (text.size() > kMaxPageMessageBytes) {
        return refused(fmt::format("page message of {} bytes is larger than the limit of {}",
                                   text.size(), kMaxPageMessageBytes),
                       std::nullopt);
    }
    auto message = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (message.is_discarded()) {
        return refused("page message is not valid JSON", std::nullopt);
    }
    if (!message.is_object()) {
        return refused("page message is not a JSON object", std::nullopt);
    }
    const auto id = call_id(message);
    if (!id) {
        return refused("page message has no call id (a u32)", std::nullopt);
    }
    const auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string() || cmd->get_ref<const std::string&>().empty()) {
        return refused("page message has no command name", id);
    }
    if (cmd->get_ref<const std::string&>().size() > kMaxCommandNameBytes) {
        return refused("page message's command name is too long", id);
    }
    PageMessage parsed{*id, cmd->get<std::string>()};
    if (const auto args = message.find("args"); args != message.end()) {
        if (!args->is_object()) {
            return refused(fmt::format("arguments of command {} are not a JSON object", parsed.cmd),
                           id);
        }
        parsed.args = std::move(*args);
    }
    return parsed;
}

}  // namespace platform::shell
