// A page's script message as the command channel reads it: a call, a notice of the bridge, or a
// refusal, with every string of it read whole.
#pragma once

#include <jsc/jsc.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "framework/command.h"

namespace fw::gtk {

struct PageMessage {
    enum class Kind {
        stranger,  // not from the bridge of our page: `text` rejects it as any script expects
        notice,    // the bridge's notice, `text` saying what ("painted", "drawn")
        refused,   // a call of the bridge that cannot be read: `text` is its failure
        call,      // a call to route
    };
    Kind kind = Kind::stranger;
    std::string text;
    // The command's name; a lone surrogate in it as U+FFFD, which no command's name holds.
    std::string name;
    CommandBody body = Json::object();
    std::size_t body_bytes = 0;  // the length of the body's text as sent
    std::map<std::string, std::string> headers;
};

// Reads the message `value`. `page_key` is the key of the calling page's bridge; empty when the
// page is not of our origin, whose every message is then a stranger's.
PageMessage read_page_message(JSCValue* value, std::string_view page_key);

}  // namespace fw::gtk
