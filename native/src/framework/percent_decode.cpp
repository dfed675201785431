// The one percent-decoder, strict or lenient about broken escapes.
#include "framework/percent_decode.h"

namespace fw {
namespace {

// Gives -1 for anything that is not a hexadecimal digit, which no digit's value can be.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Result<std::string> percent_decode(std::string_view text, MalformedEscape malformed) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // A "%" too near the end of the text counts as malformed: for "%4" the second digit is -1
        // and nothing past the end is read.
        const int high = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
        if (high >= 0 && low >= 0) {
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (malformed == MalformedEscape::refuse) {
            return make_error("invalid percent-encoding");
        } else {
            // Only the "%" is consumed, so the characters after it are still examined themselves:
            // "%%41" becomes "%A".
            out.push_back('%');
        }
    }
    return out;
}

}  // namespace fw
