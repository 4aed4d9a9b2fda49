/*
 * Writes an ordered JSON value as compact text by walking it recursively and writing each kind
 * itself. Objects keep their stored member order, strings go through nlohmann's escaping with
 * invalid UTF-8 replaced, floats use the shortest form from float_format, and the remaining
 * scalars use nlohmann's own dump.
 */
#include "platform/shell/json_text.hpp"

#include "platform/core/float_format.hpp"

#include <cmath>

namespace platform::shell {

namespace {

using Json = nlohmann::ordered_json;

void append(std::string& out, const Json& value);

void append_string(std::string& out, const std::string& text) {
    out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void append_float(std::string& out, double value) {
    // Infinity and NaN have no JSON form, so they become null; every finite value goes to
    // format_shortest.
    out += std::isfinite(value) ? platform::format_shortest(value, platform::FloatStyle::Json)
                                : "null";
}

void append(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: {
            out += '{';
            const char* separator = "";
            for (auto member = value.begin(); member != value.end(); ++member) {
                out += separator;
                separator = ",";
                append_string(out, member.key());
                out += ':';
                append(out, member.value());
            }
            out += '}';
            return;
        }
        case Json::value_t::array: {
            out += '[';
            const char* separator = "";
            for (const auto& element : value) {
                out += separator;
                separator = ",";
                append(out, element);
            }
            out += ']';
            return;
        }
        case Json::value_t::string:
            append_string(out, value.get_ref<const std::string&>());
            return;
        case Json::value_t::number_float:
            append_float(out, value.get<double>());
            return;
        // A discarded value, which parsing with a callback can leave behind, is written as null so
        // the output is always valid JSON.
        case Json::value_t::null:
        case Json::value_t::discarded:
            out += "null";
            return;
        case Json::value_t::boolean:
        // For integers and booleans, nlohmann's own output already matches this form, so only
        // floats need the custom writer.
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::binary:
            out += value.dump();
            return;
    }
}

}  // namespace

std::string to_json_text(const nlohmann::ordered_json& value) {
    std::string out;
    append(out, value);
    return out;
}

}  // namespace platform::shell
