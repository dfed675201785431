// Undoing the %XX escapes of URI-encoded text: asset paths and the write_file path header.
#pragma once

#include <string>
#include <string_view>

#include "framework/result.h"

namespace fw {

// What becomes of a "%" that two hexadecimal digits do not follow.
enum class MalformedEscape {
    refuse,  // the whole text is refused with "invalid percent-encoding"
    keep,    // it stays as it is, and the text goes on decoding after it
};

// `text` with every %XX (digits of either case) replaced by its byte, which may be any byte.
// With MalformedEscape::keep it never fails.
Result<std::string> percent_decode(std::string_view text, MalformedEscape malformed);

}  // namespace fw
