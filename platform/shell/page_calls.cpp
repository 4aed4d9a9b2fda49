/*
 * Carries one page message from its text to its answer. A text that fails to parse is rejected
 * only when an id could be read from it. A plugin command is authorized against the route's access
 * list and, if granted, becomes a listener registration or removal on the outbox. Any other
 * command has its channel arguments opened and goes with a Responder to the route's invoke
 * handler. Each answered call is begun on the outbox first, which stamps it with the current page
 * generation.
 */
#include "platform/shell/page_calls.hpp"

#include "platform/log/log.hpp"
#include "platform/shell/page_message.hpp"

#include <fmt/core.h>

#include <limits>

namespace platform::shell {

namespace {

// The member `key` of `args` as the type the registration needs, or the argument error of the
// command frame.
platform::Result<std::string, std::string> event_name_argument(const nlohmann::json& args,
                                                               std::string_view command) {
    const auto event = args.find("event");
    // A missing member, another JSON type and an empty string all give the same argument error.
    if (event == args.end() || !event->is_string() ||
        event->get_ref<const std::string&>().empty()) {
        return platform::err(
            fmt::format("invalid args `event` for command `{}`: expected a "
                        "non-empty event name",
                        command));
    }
    return event->get<std::string>();
}

platform::Result<std::uint32_t, std::string> u32_argument(const nlohmann::json& args,
                                                          std::string_view key,
                                                          std::string_view command) {
    const auto value = args.find(key);
    // Only a non-negative JSON integer passes the type check; 4294967296 passes it but exceeds the
    // u32 maximum and is refused.
    if (value == args.end() || !value->is_number_unsigned() ||
        value->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
        return platform::err(
            fmt::format("invalid args `{}` for command `{}`: expected a u32", key, command));
    }
    return static_cast<std::uint32_t>(value->get<std::uint64_t>());
}

struct Registration {
    std::string event;
    std::uint32_t handler;
};

// The event name and the page's handler id (under `handler_key`) of a listen or unlisten call.
platform::Result<Registration, std::string> registration_arguments(const PageMessage& message,
                                                                   std::string_view handler_key) {
    // The event name is checked first, so a call wrong in both members reports only the event.
    auto event = event_name_argument(message.args, message.cmd);
    if (!event) {
        return platform::err(std::move(event).error());
    }
    auto handler = u32_argument(message.args, handler_key, message.cmd);
    if (!handler) {
        return platform::err(std::move(handler).error());
    }
    return Registration{std::move(*event), *handler};
}

void register_listener(PageOutbox& outbox, const PageMessage& message, const Responder& reply) {
    // Listen reads the page's handler id under "handler"; unlisten below reads it under "eventId".
    auto registration = registration_arguments(message, "handler");
    if (!registration) {
        reply.reject(registration.error());
        return;
    }
    outbox.listen(std::move(registration->event), registration->handler);
    // The page's call resolves to the handler id it registered.
    reply.resolve(registration->handler);
}

void remove_listener(PageOutbox& outbox, const PageMessage& message, const Responder& reply) {
    auto registration = registration_arguments(message, "eventId");
    if (!registration) {
        reply.reject(registration.error());
        return;
    }
    outbox.unlisten(registration->event, registration->handler);
    // Removing a handler that was never registered still resolves.
    reply.resolve(nullptr);
}

// Only the event registrations are carried out: an emit of the page, granted or not, never
// reaches the native listeners.
void run_plugin_command(PageOutbox& outbox, const PageCallRoute& route, const PageMessage& message,
                        const Responder& reply) {
    // Without an access list no plugin command is looked up: each is rejected with the not-allowed
    // text. The origin is passed as local because the page is the shell's own.
    const auto authorized = route.access
                                ? authorize_plugin_call(*route.access, route.window_label,
                                                        /*local_origin=*/true, message.cmd)
                                : platform::Result<PluginCommand, std::string>(
                                      platform::err(command_not_allowed_text(message.cmd)));
    if (!authorized) {
        log::warn("Refused a plugin command of the page", {log::text("command", message.cmd)});
        reply.reject(authorized.error());
        return;
    }
    // Each authorized command hands the reply to its helper, which either rejects bad arguments or
    // resolves.
    switch (*authorized) {
        case PluginCommand::EventListen:
            register_listener(outbox, message, reply);
            return;
        case PluginCommand::EventUnlisten:
            remove_listener(outbox, message, reply);
            return;
    }
}

}  // namespace

void receive_page_message(const std::shared_ptr<PageOutbox>& outbox, const PageCallRoute& route,
                          std::string_view text) {
    auto parsed = parse_page_message(text);
    if (!parsed) {
        log::warn("Refused a page message", {log::text("reason", parsed.error().text)});
        // Without a readable id there is no call to answer, so the refusal is only logged.
        if (const auto id = parsed.error().id) {
            // The call is not awaited, and a placeholder stands for the command name that could
            // not be read.
            Responder(outbox, outbox->begin_call(*id, false), "<unreadable>")
                .reject(parsed.error().text);
        }
        return;
    }
    PageMessage message = std::move(parsed).value();
    if (is_plugin_command(message.cmd)) {
        const Responder reply(outbox, outbox->begin_call(message.id, false), message.cmd);
        run_plugin_command(*outbox, route, message, reply);
        return;
    }
    // A call that streams to a channel stays open for as long as the page wants it; only the
    // others are awaited when the window closes.
    const bool streams = outbox->open_channels(message.args);
    // open_channels runs before begin_call and the dispatch because send_channel fails for a
    // channel the current page has not opened, so a streaming handler's first send would otherwise
    // fail.
    Responder reply(outbox, outbox->begin_call(message.id, !streams), message.cmd);
    // The command and arguments are moved into the invocation; `message` is not read after this.
    dispatch_invocation(route.invoke, Invocation{std::move(message.cmd), std::move(message.args),
                                                 std::move(reply), route.app});
}

}  // namespace platform::shell
