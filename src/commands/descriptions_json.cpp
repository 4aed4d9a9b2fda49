/*
 * Builds the JSON document that `scalvue-describe` prints from the command, named-type and event
 * descriptions. `to_json` walks the three lists in the order they are given and hands each entry
 * to a small helper. Those helpers meet in `type_json`, which recurses through `Type::of` so that
 * nested options, lists and channels come out nested. Because the document is an `ordered_json`,
 * keys keep the order they are inserted in, so the output is stable from run to run.
 */
#include "commands/descriptions.hpp"

namespace scalvue::commands::descriptions {

namespace {

using Json = nlohmann::ordered_json;

// Maps every `Kind` to the lower-case word the contract test reads. The empty result after the
// switch is reached only by a value outside the enumerators.
std::string_view kind_text(Kind kind) {
    switch (kind) {
        case Kind::Usize:
            return "usize";
        case Kind::U8:
            return "u8";
        case Kind::U32:
            return "u32";
        case Kind::F64:
            return "f64";
        case Kind::Bool:
            return "bool";
        case Kind::String:
            return "string";
        case Kind::Unit:
            return "unit";
        case Kind::Option:
            return "option";
        case Kind::List:
            return "list";
        case Kind::Ref:
            return "ref";
        case Kind::Channel:
            return "channel";
    }
    return {};
}

// Recurses once per `of` link. An option of a list of a ref to `Axis` becomes
// {"kind":"option","of":{"kind":"list","of":{"kind":"ref","name":"Axis"}}}. `of` is written
// whenever it is set, whatever the kind, while `name` is written only for `Ref`.
Json type_json(const Type& type) {
    Json json{{"kind", kind_text(type.kind)}};
    if (type.of != nullptr) {
        json["of"] = type_json(*type.of);
    }
    if (type.kind == Kind::Ref) {
        json["name"] = type.name;
    }
    return json;
}

// The fields on the wire; one that is never written or read has no place there.
Json fields_json(std::span<const Field> fields) {
    // Only the wire key and the type are written; the declared name and the doc text stay out of
    // the document.
    Json json = Json::array();
    for (const auto& field : fields) {
        if (field.type != nullptr) {
            json.push_back({{"key", field.key}, {"type", type_json(*field.type)}});
        }
    }
    return json;
}

// The three shapes become "struct", "enum" and "tagged". An enumeration lists just its variants'
// tags and ignores their fields. A tagged union also names the member that holds the tag, and
// lists each variant's fields.
Json named_type_json(const NamedType& named) {
    switch (named.shape) {
        case Shape::Record:
            return {{"kind", "struct"}, {"fields", fields_json(named.fields)}};
        case Shape::Enumeration: {
            Json values = Json::array();
            for (const auto& variant : named.variants) {
                values.push_back(variant.tag);
            }
            return {{"kind", "enum"}, {"values", std::move(values)}};
        }
        case Shape::TaggedUnion: {
            Json variants = Json::array();
            for (const auto& variant : named.variants) {
                variants.push_back({{"tag", variant.tag}, {"fields", fields_json(variant.fields)}});
            }
            return {{"kind", "tagged"}, {"tag", named.tag}, {"variants", std::move(variants)}};
        }
    }
    // A shape outside the enum yields a null JSON value.
    return {};
}

// `arguments` holds one type per described parameter only, so `next` advances just when
// `is_described` is true. For parameters [managed state, argument, channel], the argument gets
// `arguments[0]` and the channel gets `arguments[1]`, while the managed state is left out.
Json command_json(const Command& command) {
    Json arguments = Json::array();
    std::size_t next = 0;
    for (const auto& parameter : command.signature.parameters) {
        if (is_described(parameter)) {
            arguments.push_back({{"name", parameter.name},
                                 {"key", parameter.key},
                                 {"type", type_json(*command.arguments[next++])}});
        }
    }
    // The ok and err types are grouped under "result" so the page can check both sides of the
    // call's outcome.
    return {{"name", command.signature.name},
            {"asynchronous", command.asynchronous},
            {"doc", command.doc},
            {"arguments", std::move(arguments)},
            {"result", {{"ok", type_json(command.ok)}, {"err", type_json(command.err)}}}};
}

// The payload appears only by name; its full shape is under "types". "keys" lists every payload
// field, including those with a null type, which `fields_json` would drop.
Json event_json(const Event& event) {
    Json keys = Json::array();
    for (const auto& field : event.payload.fields) {
        keys.push_back(field.key);
    }
    return {{"name", event.name}, {"payload", event.payload.name}, {"keys", std::move(keys)}};
}

}  // namespace

// The "types" object is keyed by the plain name rather than `qualified_name()`. If two types share
// a name, the later one's value replaces the earlier one's, and the entry keeps its first
// position.
nlohmann::ordered_json to_json() {
    Json json;
    json["commands"] = Json::array();
    for (const auto& command : commands()) {
        json["commands"].push_back(command_json(command));
    }
    json["types"] = Json::object();
    for (const auto& named : named_types()) {
        json["types"][std::string(named.name)] = named_type_json(named);
    }
    json["events"] = Json::array();
    for (const auto& event : events()) {
        json["events"].push_back(event_json(event));
    }
    return json;
}

}  // namespace scalvue::commands::descriptions
