/*
 * Turns a page message text into a PageMessage or a PageMessageError in stages: the byte limit, a
 * depth-bounded parse, then the members id, cmd and args, each refused with its own reason. Once
 * the text parses, the id comes from the parsed object. For a text too large or unparseable, a
 * small scanner reads it from the head of the text instead.
 */
#include "platform/shell/page_message.hpp"

#include <fmt/core.h>

#include <charconv>
#include <limits>

namespace platform::shell {

namespace {

std::optional<std::uint32_t> call_id(const nlohmann::json& message) {
    const auto id = message.find("id");
    // A negative, fractional or string id is not a call id; only the JSON unsigned type passes.
    if (id == message.end() || !id->is_number_unsigned()) {
        return std::nullopt;
    }
    const auto value = id->get<std::uint64_t>();
    // Ids of 4294967296 and above are refused rather than wrapped.
    if (value > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// The id of a text that begins as the bridge writes every message, {"id":<n>, or {"id":<n>}; used
// only when the text as a whole cannot be read.
std::optional<std::uint32_t> leading_call_id(std::string_view text) {
    const auto skip_blanks = [&text] {
        const auto first = text.find_first_not_of(" \t\r\n");
        text.remove_prefix(first == std::string_view::npos ? text.size() : first);
    };
    const auto take = [&text, &skip_blanks](std::string_view token) {
        skip_blanks();
        if (!text.starts_with(token)) {
            return false;
        }
        text.remove_prefix(token.size());
        return true;
    };
    // Only the first member is scanned, with blanks allowed around each token; the rest of the
    // text is never read.
    if (!take("{") || !take("\"id\"") || !take(":")) {
        return std::nullopt;
    }
    skip_blanks();
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    const std::string_view digits(text.data(), static_cast<std::size_t>(end - text.data()));
    // from_chars takes no sign and fails past the u32 maximum, and a leading zero as in 007 is
    // refused. For example, {"id":42,"cmd" and {"id": 42} both give 42, while {"id":42x gives
    // nothing.
    if (error != std::errc() || (digits.size() > 1 && digits.front() == '0')) {
        return std::nullopt;
    }
    text.remove_prefix(digits.size());
    if (take(",") || take("}")) {
        return id;
    }
    return std::nullopt;
}

// Parses the whole text (the parser itself keeps its nesting on the heap) but keeps no value
// nested deeper than kMaxPageMessageDepth; `too_deep` tells whether one was left out.
nlohmann::json parse_bounded(std::string_view text, bool& too_deep) {
    too_deep = false;
    const nlohmann::json::parser_callback_t keep_shallow =
        [&too_deep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                               event == nlohmann::json::parse_event_t::array_start;
            // Returning false at a container's start drops that container from the result, while
            // the parse still runs to the end. The text is therefore still checked as JSON, and
            // the flag records the drop.
            if (opens && depth >= kMaxPageMessageDepth) {
                too_deep = true;
                return false;
            }
            return true;
        };
    // With exceptions off, text that is not JSON comes back as a discarded value instead of an
    // exception.
    return nlohmann::json::parse(text, keep_shallow, /*allow_exceptions=*/false);
}

platform::Err<PageMessageError> refused(std::string text, std::optional<std::uint32_t> id) {
    return platform::err(PageMessageError{std::move(text), id});
}

}  // namespace

platform::Result<PageMessage, PageMessageError> parse_page_message(std::string_view text) {
    // The size is checked before anything parses; leading_call_id reads only the head of the text.
    if (text.size() > kMaxPageMessageBytes) {
        return refused(fmt::format("page message of {} bytes is larger than the limit of {}",
                                   text.size(), kMaxPageMessageBytes),
                       leading_call_id(text));
    }
    bool too_deep = false;
    auto message = parse_bounded(text, too_deep);
    if (message.is_discarded()) {
        return refused("page message is not valid JSON", leading_call_id(text));
    }
    if (!message.is_object()) {
        return refused("page message is not a JSON object", std::nullopt);
    }
    // The id is read before the depth refusal so that refusal can still reject the call; the id is
    // a top-level member, so no dropped container held it.
    const auto id = call_id(message);
    if (too_deep) {
        return refused(
            fmt::format("page message is nested deeper than {} levels", kMaxPageMessageDepth), id);
    }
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
    // A missing args keeps the default empty object; a present one must itself be an object.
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
