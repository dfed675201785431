// The streaming writer: records in field order with every key, and the scalar forms of answers.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/json_writer.h"

namespace {

using fw::json_text_of;
using fw::JsonWriter;

struct Printer {
    std::string name;
    std::optional<std::string> type;
    bool is_default;
    double dpi;
};

void write_json(JsonWriter& w, const Printer& p) {
    w.begin_object().field("name", p.name).field("type", p.type).field("is_default", p.is_default).field("dpi", p.dpi);
    w.end_object();
}

TEST(JsonWriter, WritesRecordsInFieldOrderWithEveryKey) {
    const std::vector<Printer> printers = {{"Zebra \"ZD\"", std::nullopt, true, 203},
                                           {"Office", std::string("office"), false, std::nan("")}};
    EXPECT_EQ(json_text_of(printers),
              R"([{"name":"Zebra \"ZD\"","type":null,"is_default":true,"dpi":203.0},)"
              R"({"name":"Office","type":"office","is_default":false,"dpi":null}])");
}

TEST(JsonWriter, WritesTuplesAndScalars) {
    JsonWriter w;
    w.begin_array();
    w.begin_array().integer(-1).string("a\nb").number(0.5).end_array();
    w.unsigned_integer(18446744073709551615u);
    w.begin_object().end_object();
    w.begin_array().end_array();
    w.null().json(fw::Json{{"b", 1}, {"a", 2}});
    w.end_array();
    EXPECT_EQ(w.take(), R"([[-1,"a\nb",0.5],18446744073709551615,{},[],null,{"a":2,"b":1}])");

    EXPECT_EQ(json_text_of(std::vector<std::optional<long>>{1, std::nullopt}), "[1,null]");
    EXPECT_EQ(json_text_of(std::string("\x01\x7f")), "\"\\u0001\x7f\"");
    EXPECT_EQ(json_text_of(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808");
}

}  // namespace
