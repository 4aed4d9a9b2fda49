#include "platform/core/quote.hpp"

#include "platform/core/utf8.hpp"

#include <cstdint>
#include <cstdio>

namespace platform {

namespace {

void append_hex_escape(std::string& out, const char* prefix, std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s%x}", prefix, value);
    out += buffer;
}

}  // namespace

std::string quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t code_point = 0;
        const std::size_t length = decode_utf8(text, i, code_point);
        // Only the lead byte is escaped and decoding resumes at the next byte, so a truncated E2
        // 82 gives two separate escapes.
        if (length == 0) {
            append_hex_escape(out, "\\x{", static_cast<std::uint8_t>(text[i]));
            ++i;
            continue;
        }
        switch (code_point) {
            case U'"':
                out += "\\\"";
                break;
            case U'\\':
                out += "\\\\";
                break;
            case U'\n':
                out += "\\n";
                break;
            case U'\r':
                out += "\\r";
                break;
            case U'\t':
                out += "\\t";
                break;
            case U'\0':
                out += "\\0";
                break;
            default:
                if (code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0)) {
                    append_hex_escape(out, "\\u{", static_cast<std::uint32_t>(code_point));
                } else {
                    out.append(text.substr(i, length));
                }
        }
        i += length;
    }
    out += '"';
    return out;
}

}  // namespace platform
