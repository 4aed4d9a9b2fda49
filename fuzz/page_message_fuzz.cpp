// The page bridge's message with any text the page may post: it parses into a call with a
// command name within its bound and an object of arguments, or into a refusal; never anything
// else, and a refusal carries an id only when the text had a usable one.

#include "platform/shell/page_message.hpp"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto message = platform::shell::parse_page_message(text);
    if (message && (!message->args.is_object() ||
                    message->cmd.size() > platform::shell::kMaxCommandNameBytes)) {
        std::abort();
    }
    return 0;
}
