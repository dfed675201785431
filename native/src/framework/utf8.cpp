// The one UTF-8 decoder of the native side (Unicode's table of well-formed byte sequences).
#include "framework/utf8.h"

namespace fw {

// The lead byte fixes the length and gives the top bits; each continuation byte then shifts in six
// more. For "\xE2\x82\xAC" the code goes from 0x2 to 0x82 to 0x20AC.
Utf8Sequence utf8_sequence_at(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {1, lead, Utf8Sequence::Fault::none};
    std::size_t size;
    char32_t code;
    // The range of the second byte narrows after E0, ED, F0 and F4: that is where overlong
    // forms, surrogates and values past U+10FFFF are refused, one byte in.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        // Continuation bytes without a lead (80 to BF) and C0, C1 and F5 to FF end here. The size
        // of 1 keeps callers' loops moving forward.
        return {1, 0, Utf8Sequence::Fault::invalid};
    }
    for (std::size_t k = 1; k < size; ++k) {
        if (at + k >= text.size()) return {k, 0, Utf8Sequence::Fault::truncated};
        const auto next = static_cast<unsigned char>(text[at + k]);
        // The offending byte is not counted in k, so the caller reads it next as a possible lead:
        // "\xE2\x82" followed by "A" gives a fault of size 2, then the character "A".
        if (next < low || next > high) return {k, 0, Utf8Sequence::Fault::invalid};
        code = (code << 6) | (next & 0x3F);
        // The narrowed range holds for the second byte only; later ones may be anything from 80 to
        // BF.
        low = 0x80;
        high = 0xBF;
    }
    return {size, code, Utf8Sequence::Fault::none};
}

bool is_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto sequence = utf8_sequence_at(text, at);
        if (!sequence.well_formed()) return false;
        at += sequence.size;
    }
    return true;
}

std::optional<std::size_t> utf16_length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();) {
        const auto sequence = utf8_sequence_at(text, at);
        if (!sequence.well_formed()) return std::nullopt;
        units += sequence.code_point > 0xFFFF ? 2 : 1;
        at += sequence.size;
    }
    return units;
}

std::string repair_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto sequence = utf8_sequence_at(text, at);
        if (sequence.well_formed()) {
            out.append(text.substr(at, sequence.size));
        } else {
            // U+FFFD takes three bytes, so one stray byte grows to three and the result can
            // outgrow the reserved size.
            out += "\xEF\xBF\xBD";
        }
        at += sequence.size;
    }
    return out;
}

}  // namespace fw
