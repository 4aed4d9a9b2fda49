#pragma once

// The one shape every command handler has. A handler starts one task that decodes the
// parameters in declaration order and stops at the first failure, runs the body inside the
// command's INFO span, encodes the outcome and settles the call exactly once. A rejected call
// opens no span, takes no lock and changes nothing. Nothing thrown inside the task escapes it:
// whatever goes wrong, the page gets an answer.

#include "commands/command_table.hpp"
#include "commands/outcome.hpp"
#include "commands/parameter_sources.hpp"
#include "commands/result_encoding.hpp"

#include "platform/core/result.hpp"
#include "platform/log/log.hpp"
#include "platform/shell/invocation.hpp"

#include <fmt/core.h>
#include <asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace scalvue::commands {

namespace frame_detail {

template <const Signature& S, class... Sources, std::size_t... I>
constexpr bool sources_match(std::index_sequence<I...>) {
    return S.parameters.size() == sizeof...(Sources) &&
           ((Sources::kKind == S.parameters[I].kind) && ...);
}

template <const Signature& S, class... Sources, std::size_t... I>
Outcome<std::tuple<typename Sources::Value...>> decode_parameters(
    const platform::shell::Invocation& invocation, std::index_sequence<I...>) {
    std::tuple<std::optional<typename Sources::Value>...> slots;
    std::string failure;
    const bool decoded = ([&] {
        auto value = Sources::decode(invocation, S.name, S.parameters[I]);
        if (!value) {
            failure = std::move(value).error();
            return false;
        }
        std::get<I>(slots).emplace(std::move(value).value());
        return true;
    }() && ...);
    if (!decoded) {
        return platform::err(std::move(failure));
    }
    return std::tuple<typename Sources::Value...>(std::move(*std::get<I>(slots))...);
}

template <const Signature& S, class... Sources, std::size_t... I>
std::vector<platform::log::Field> span_fields(const std::tuple<typename Sources::Value...>& values,
                                              std::index_sequence<I...>) {
    std::vector<platform::log::Field> fields;
    (
        [&] {
            if (auto field = Sources::field(S.parameters[I], std::get<I>(values))) {
                fields.push_back(std::move(*field));
            }
        }(),
        ...);
    return fields;
}

// The page's value for a successful call: null when the command has none.
template <class T>
nlohmann::ordered_json encode(const Outcome<T>& outcome) {
    if constexpr (std::is_void_v<T>) {
        return nullptr;
    } else {
        return encode_result(outcome.value());
    }
}

void settle_failure(const platform::shell::Responder& responder, std::string_view command,
                    std::exception_ptr error);

}  // namespace frame_detail

// Runs one invocation of the command `S` whose parameters come from `Sources` (one per
// parameter, in declaration order) and whose body is `body`. `body` takes the command's span
// and the decoded values and returns an asio::awaitable<Outcome<T>>.
template <const Signature& S, class... Sources, class Body>
asio::awaitable<void> run_command(platform::shell::Invocation invocation, Body body) {
    static_assert(frame_detail::sources_match<S, Sources...>(std::index_sequence_for<Sources...>{}),
                  "the parameter sources must follow the command table");
    const auto& responder = invocation.responder;
    try {
        auto values = frame_detail::decode_parameters<S, Sources...>(
            invocation, std::index_sequence_for<Sources...>{});
        if (!values) {
            responder.reject(std::move(values).error());
            co_return;
        }
        const platform::log::Span span(std::string(S.name),
                                       frame_detail::span_fields<S, Sources...>(
                                           *values, std::index_sequence_for<Sources...>{}));
        auto outcome = co_await std::apply(
            [&](auto&... value) { return body(span, std::move(value)...); }, *values);
        if (!outcome) {
            responder.reject(std::move(outcome).error());
            co_return;
        }
        nlohmann::ordered_json reply;
        try {
            reply = frame_detail::encode(outcome);
        } catch (const std::exception& error) {
            responder.reject(fmt::format("JSON error: {}", error.what()));
            co_return;
        }
        responder.resolve(reply);
    } catch (...) {
        frame_detail::settle_failure(responder, S.name, std::current_exception());
    }
}

// Starts the handler task of one invocation and returns at once; nobody waits for the task.
template <const Signature& S, class... Sources, class Body>
void start_command(platform::shell::Invocation invocation, Body body) {
    const platform::shell::AppHandle app = invocation.app;
    app.spawn_task(run_command<S, Sources...>(std::move(invocation), body));
}

}  // namespace scalvue::commands
