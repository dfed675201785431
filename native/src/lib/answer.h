// Answering a call: a body's Result as success JSON, or its error text as the rejection.
#pragma once

#include <string>
#include <string_view>

#include "framework/command.h"
#include "framework/json_writer.h"
#include "framework/result.h"

namespace tiklon::lib {

inline void answer_error(fw::CommandCall& call, std::string_view error_text) {
    call.responder->reject(error_text);
}

inline void answer_null(fw::CommandCall& call) { call.responder->resolve_json_text("null"); }

// Null on success.
inline void answer(fw::CommandCall& call, const fw::Result<void>& result) {
    if (result) {
        answer_null(call);
    } else {
        answer_error(call, result.error());
    }
}

// The value through its write_json overload on success.
template <class T>
void answer(fw::CommandCall& call, const fw::Result<T>& result) {
    if (result) {
        call.responder->resolve_json_text(fw::json_text_of(*result));
    } else {
        answer_error(call, result.error());
    }
}

// Answers the refusal of a failed argument read and says whether it did, so that an arm reads
//   auto id = fw::read_int64_argument(call, "get_label", "id");
//   if (refused(call, id)) return;
template <class T>
bool refused(fw::CommandCall& call, const fw::Result<T>& argument) {
    if (argument) return false;
    answer_error(call, argument.error());
    return true;
}

}  // namespace tiklon::lib
