// Reading a record argument (an object or a positional array) field by field, with the refusal
// details the pages see. A reader is a table of fields in declaration order:
//
//   constexpr RecordField<Payload> kPayloadFields[] = {
//       required_field<&Payload::name, &fw::convert_text>("name"),
//       optional_field<&Payload::dpi, &fw::convert_optional_int32>("dpi"),
//   };
//   fw::Result<Payload> read_payload(const fw::Json& v) {
//       return read_record<Payload>(v, "Payload", kPayloadFields);
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/args.h"
#include "framework/json.h"
#include "framework/result.h"

namespace tiklon::lib {

template <class Record>
struct RecordField {
    std::string_view name;
    bool required;
    fw::Result<void> (*read)(const fw::Json& value, Record& record);
};

namespace record_detail {

template <class M>
struct member_of;
template <class C, class T>
struct member_of<T C::*> {
    using record = C;
};

template <auto Member>
using record_t = typename member_of<decltype(Member)>::record;

template <auto Member, auto Convert>
fw::Result<void> read_into(const fw::Json& value, record_t<Member>& record) {
    auto converted = Convert(value);
    if (!converted) return std::move(converted).take_error();
    record.*Member = std::move(converted).value();
    return fw::ok();
}

}  // namespace record_detail

// `Convert` takes the found value and answers the member's value or the refusal detail.
template <auto Member, auto Convert>
constexpr RecordField<record_detail::record_t<Member>> required_field(std::string_view name) {
    return {name, true, &record_detail::read_into<Member, Convert>};
}

// Absent in the object form leaves the member as it is (none); `Convert` takes null as none.
template <auto Member, auto Convert>
constexpr RecordField<record_detail::record_t<Member>> optional_field(std::string_view name) {
    return {name, false, &record_detail::read_into<Member, Convert>};
}

// A required 32-bit integer: null is refused like any other non-integer.
inline fw::Result<std::int32_t> convert_int32(const fw::Json& value) {
    if (value.is_null()) return fw::make_error(fw::type_detail(value, fw::kInt32Kind));
    auto n = fw::convert_optional_int32(value);
    if (!n) return std::move(n).take_error();
    return **n;
}

// An object is read member by member in byte order of the names (foreign names skipped, the
// first bad value refused at once), then the first required field that no member supplied is
// reported. An array is read element by element in field order. Anything else is refused.
template <class Record>
fw::Result<Record> read_record(const fw::Json& value, std::string_view record_name,
                               std::span<const RecordField<Record>> fields) {
    const std::string name = "struct " + std::string(record_name);
    Record record{};
    if (value.is_object()) {
        std::vector<bool> supplied(fields.size(), false);
        for (const auto& [member, member_value] : value.items()) {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (fields[i].name != member) continue;
                auto read = fields[i].read(member_value, record);
                if (!read) return std::move(read).take_error();
                supplied[i] = true;
                break;
            }
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].required && !supplied[i]) {
                return fw::make_error("missing field `" + std::string(fields[i].name) + "`");
            }
        }
        return record;
    }
    if (value.is_array()) {
        const std::string length = "invalid length " + std::to_string(value.size()) + ", expected ";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i >= value.size()) {
                return fw::make_error(length + name + " with " + std::to_string(fields.size()) + " elements");
            }
            auto read = fields[i].read(value[i], record);
            if (!read) return std::move(read).take_error();
        }
        if (value.size() > fields.size()) return fw::make_error(length + "fewer elements in array");
        return record;
    }
    return fw::make_error(fw::type_detail(value, name));
}

}  // namespace tiklon::lib
