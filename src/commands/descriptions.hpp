#pragma once

// What the page's bindings must match: each native command with its doc text, the arguments the
// page sends and their types, and its result; the named types those refer to; and the change
// events with their payload types. The names and argument keys come from the command table, so a
// described command is always the one dispatched. Nothing reads this at run time; the
// `scalvue-describe` tool prints it for the web UI's contract test.

#include "commands/command_table.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace scalvue::commands::descriptions {

// The shell's channel type, as command doc texts name it.
inline constexpr std::string_view kChannelTypePath = "platform::shell::MessageChannel";

enum class Kind : std::uint8_t {
    Usize,
    U8,
    U32,
    F64,
    Bool,
    String,
    Unit,
    Option,
    List,
    Ref,
    Channel
};

struct Type {
    Kind kind;
    // What an option, a list or a channel carries.
    const Type* of = nullptr;
    // The named type a reference names.
    std::string_view name = {};
};

struct Field {
    std::string_view name;  // as declared
    std::string_view key;   // on the wire
    std::string_view doc;
    // Null for a field that is neither written nor read.
    const Type* type;
};

struct Variant {
    std::string_view name;
    std::string_view tag;  // the serialised name
    std::string_view doc;
    std::span<const Field> fields;
};

enum class Shape : std::uint8_t { Record, Enumeration, TaggedUnion };

struct NamedType {
    std::string_view name;
    std::string_view module_path;
    std::string_view doc;
    Shape shape;
    std::span<const Field> fields;      // a record's
    std::span<const Variant> variants;  // an enumeration's or a tagged union's
    std::string_view tag = {};          // the member holding a tagged union's variant

    std::string qualified_name() const {
        return std::string(module_path) + "::" + std::string(name);
    }
};

struct Command {
    const Signature& signature;
    std::string_view doc;
    bool asynchronous;
    // One per page-supplied parameter of the signature, in declaration order.
    std::span<const Type* const> arguments;
    const Type& ok;
    const Type& err;
};

struct Event {
    std::string_view name;
    const NamedType& payload;
};

// In registration order: the command table's, and the order the builder registers the events.
std::span<const Command> commands();
// Every named type the commands and events refer to, in the order first met, then the payloads.
std::span<const NamedType> named_types();
std::span<const Event> events();

// The named type called `name`, or null.
const NamedType* find_type(std::string_view name);

// True for the parameters the page supplies (and the description lists).
constexpr bool is_described(const Parameter& parameter) {
    return parameter.kind == ParameterKind::Argument || parameter.kind == ParameterKind::Channel;
}

// The document `scalvue-describe` prints.
nlohmann::ordered_json to_json();

}  // namespace scalvue::commands::descriptions
