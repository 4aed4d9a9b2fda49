// The page's message with any text the page may post, as the shell receives it: parsed as
// untrusted input, then routed as a call (its channel arguments opened, a plugin command checked
// against the access list, any other command handed to the invoke handler, which answers at
// once). Nothing may crash, however large or deeply nested the text; a call that parses gets
// exactly one answer, and a refusal is answered once when the text had a readable id, else not
// at all.

#include "platform/runtime/blocking_pool.hpp"
#include "platform/shell/page_calls.hpp"
#include "platform/shell/page_message.hpp"
#include "platform/shell/permissions.hpp"

#include <asio/io_context.hpp>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

using namespace platform::shell;

// The answers in the outbox's next batch: the items of `window.__SCALVUE_IPC__([...]);`.
std::size_t answers_in(PageOutbox& outbox) {
    const auto script = outbox.take_batch();
    if (!script) {
        return 0;
    }
    constexpr std::string_view kStart = "window.__SCALVUE_IPC__(";
    const std::string_view text = *script;
    const auto items =
        nlohmann::json::parse(text.substr(kStart.size(), text.size() - kStart.size() - 2), nullptr,
                              /*allow_exceptions=*/false);
    if (!items.is_array()) {
        std::abort();
    }
    return items.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Shared by every input and never torn down; no task ever runs on the executor.
    static auto* blocking = new platform::runtime::BlockingPool(1);
    static auto* context = new asio::io_context();
    static const auto access = [] {
        auto resolved = resolve_app_access_control();
        if (!resolved) {
            std::abort();
        }
        return std::make_shared<const AccessControl>(std::move(*resolved));
    }();

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = parse_page_message(text);
    if (parsed && (!parsed->args.is_object() || parsed->cmd.size() > kMaxCommandNameBytes)) {
        std::abort();
    }

    auto outbox = std::make_shared<PageOutbox>(nullptr);
    const PageCallRoute route{AppHandle::create(outbox, context->get_executor(), *blocking),
                              [](Invocation call) {
                                  call.responder.resolve(nullptr);
                                  return true;
                              },
                              access, "main"};
    receive_page_message(outbox, route, text);
    const bool answerable = parsed || parsed.error().id.has_value();
    if (answers_in(*outbox) != (answerable ? 1u : 0u)) {
        std::abort();
    }
    return 0;
}
