/*
 * Trims white space from both ends of a name, by whole characters when the text is valid UTF-8 and
 * by single bytes when it is not; white space inside the name stays.
 */
#include "platform/cups/printer_name.h"

#include <glib.h>

namespace printsys {

namespace {

// Unicode's White_Space property, spelt out: GLib's space set lacks U+000B and U+0085.
bool white(gunichar c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool ascii_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string trim_white_space(std::string_view text) {
    // The decoding calls below need valid UTF-8. A NUL byte within the length also fails this
    // check, so such text takes the byte path.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        std::size_t begin = 0, end = text.size();
        while (begin < end && ascii_white(text[begin])) ++begin;
        while (end > begin && ascii_white(text[end - 1])) --end;
        return std::string(text.substr(begin, end - begin));
    }
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin < end && white(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
    // Text of white space alone leaves begin at end, giving an empty result.
    while (end > begin) {
        const char* last = g_utf8_find_prev_char(begin, end);
        if (!last || !white(g_utf8_get_char(last))) break;
        end = last;
    }
    return std::string(begin, end);
}

}  // namespace printsys
