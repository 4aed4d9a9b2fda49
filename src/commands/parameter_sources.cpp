#include "commands/parameter_sources.hpp"

#include <fmt/core.h>

namespace scalvue::commands::sources {

namespace {

// The argument as text, and that text in the channel form.
Decoded<std::string> decode_channel_text(const nlohmann::json& value) {
    auto text = state::decode_text(value);
    if (text && !platform::shell::MessageChannel::parse_channel_argument(*text)) {
        return platform::err(channel_value_text(*text));
    }
    return text;
}

}  // namespace

std::string channel_value_text(std::string_view value) {
    return fmt::format("invalid channel value `{}`, expected a string in the `{}ID` format", value,
                       platform::shell::MessageChannel::kArgumentPrefix);
}

Decoded<Channel::Value> Channel::decode(const Invocation& invocation, std::string_view command,
                                        const Parameter& parameter) {
    auto text =
        state::deserialize_argument(invocation.args, command, parameter.key, &decode_channel_text);
    if (!text)
        return platform::err(std::move(text).error());
    return platform::shell::MessageChannel::bind(nlohmann::json(*text), invocation.app);
}

}  // namespace scalvue::commands::sources
