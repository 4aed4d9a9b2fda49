/*
 * Decodes one UTF-8 sequence at a given offset, and validates a whole text by decoding sequences
 * back to back until one fails. The caller must pass an offset below text.size(), since the lead
 * byte is read unchecked.
 */
#include "platform/core/utf8.hpp"

#include <cstdint>

namespace platform {

std::size_t decode_utf8(std::string_view text, std::size_t i, char32_t& code_point) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[i + k]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        // The lead byte's high bits give the length and the smallest code point that length may
        // encode; for example, C0 AF decodes to 0x2F, which is below 0x80 and so is rejected as
        // overlong.
        length = 2, minimum = 0x80, code_point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, code_point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, code_point = lead & 0x07;
    } else {
        return 0;
    }
    // Checked before any continuation byte is read, so a sequence cut off at the end of the text
    // returns 0.
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte must match 10xxxxxx and adds six more bits.
        code_point = (code_point << 6) | (byte(k) & 0x3F);
    }
    if (code_point < minimum || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        return 0;
    }
    return length;
}

bool is_valid_utf8(std::string_view text) {
    char32_t code_point = 0;
    // Advances by the length of each decoded sequence; an empty text is valid.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = decode_utf8(text, at, code_point);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

}  // namespace platform
