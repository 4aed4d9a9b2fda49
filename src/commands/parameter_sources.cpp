#include "commands/parameter_sources.hpp"

#include <fmt/core.h>

namespace scalvue::commands::sources {

std::string channel_value_text(std::string_view value) {
    return fmt::format("invalid channel value `{}`, expected a string in the `{}ID` format", value,
                       platform::shell::MessageChannel::kArgumentPrefix);
}

// The member decodes as text under the argument frame; a text that is not in the channel form is
// refused with the channel text alone.
Decoded<Channel::Value> Channel::decode(const Invocation& invocation, std::string_view command,
                                        const Parameter& parameter) {
    auto text =
        state::deserialize_argument(invocation.args, command, parameter.key, &state::decode_text);
    if (!text) {
        return platform::err(std::move(text).error());
    }
    if (!platform::shell::MessageChannel::parse_channel_argument(*text)) {
        return platform::err(channel_value_text(*text));
    }
    return platform::shell::MessageChannel::bind(nlohmann::json(*text), invocation.app);
}

}  // namespace scalvue::commands::sources
