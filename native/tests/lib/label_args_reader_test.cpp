/*
 * Runs JSON values through the three label argument readers and compares each outcome with one
 * expected string. A table row pairs the JSON text with its answer; check_all parses the text,
 * calls the reader, and either flattens the record with the matching `show` overload or takes the
 * refusal text. The tables cover records given as objects and as arrays, and they also pin which
 * fault is reported when a value has several. An object's bad member comes before a missing one,
 * and an array's bad element comes before its wrong length.
 */
#include <gtest/gtest.h>

#include "framework/args.h"
#include "framework/json_writer.h"
#include "lib/label_args_reader.h"

namespace tiklon::lib {
namespace {

// Goes through the JSON writer so that whole doubles keep their fraction: 50 shows as `50.0`,
// where std::to_string would give `50.000000`.
std::string num(double x) { return fw::to_json_text(fw::Json(x)); }

// A record as one line, so that a table can hold the expected reading.
std::string show(const database::SaveLabelArgs& a) {
    // The fields stand in the same order as the elements of the array form, so an expected line
    // can be read against either input. The `|` is not escaped, so table values should not contain
    // it.
    return a.name + "|" + a.description + "|" + a.key + "|" + num(a.width) + "|" + num(a.height) + "|" +
           a.shape_type + "|" + num(a.margin) + "|" + a.json + "|" + a.thumbnail_base64;
}
std::string show(const database::UpdateLabelArgs& a) {
    // There is no key here: an update record starts with the id, which is printed as an integer
    // without a fraction.
    return std::to_string(a.id) + "|" + a.name + "|" + a.description + "|" + num(a.width) + "|" + num(a.height) +
           "|" + a.shape_type + "|" + num(a.margin) + "|" + a.json + "|" + a.thumbnail_base64;
}
std::string show(const database::ListLabelsArgs& a) {
    // The quotes keep an empty keyword, shown as `''`, apart from an absent one, shown as `none`.
    return (a.keyword ? "'" + *a.keyword + "'" : std::string("none")) + "|" + std::to_string(a.offset) + "|" +
           std::to_string(a.limit);
}

struct Case {
    std::string args;    // the JSON value under `args`
    std::string answer;  // the record shown as above, or the refusal detail
};

// The record type picks the `show` overload. The overloads have to be declared above this
// template, because they do not live in the records' own namespace and would not be found later by
// their arguments.
template <class Reader, std::size_t N>
void check_all(Reader reader, const Case (&cases)[N]) {
    for (const auto& c : cases) {
        auto value = fw::parse_json(c.args);
        // A row that is not valid JSON ends the whole table, since there is no value to give the
        // reader.
        ASSERT_TRUE(value) << c.args;
        auto record = reader(*value);
        EXPECT_EQ(record ? show(*record) : record.error(), c.answer) << c.args;
    }
}

// Held without braces or a trailing comma, so that a row can wrap it as it is or put another
// member such as `"id":5,` in front.
const std::string kSaveMembers =
    R"("name":"N","description":"D","key":"K123456789","width":50,"height":30,"shape_type":"rectangle",)"
    R"("margin":0,"json":"{}","thumbnail_base64":"data:image/png;base64,AA")";
const std::string kSaveRead = "N|D|K123456789|50.0|30.0|rectangle|0.0|{}|data:image/png;base64,AA";

// Unknown members are skipped and names are case-sensitive: `"NAME":1` neither fills `name` nor is
// refused for its type. In the array form nine elements are required; eight and ten get different
// texts.
TEST(LabelArgsReaderSave, ReadsObjectsAndArrays) {
    const Case cases[] = {
        {"{" + kSaveMembers + "}", kSaveRead},
        {R"({"id":5,)" + kSaveMembers + "}", kSaveRead},
        {R"({"width":50.5,"NAME":1,"name":"N","description":"D","key":"K123456789","height":30,)"
         R"("shape_type":"rectangle","margin":-1.25,"json":"{}","thumbnail_base64":"t"})",
         "N|D|K123456789|50.5|30.0|rectangle|-1.25|{}|t"},
        {R"({"name":"N","description":"D","key":"K","width":1,"height":2,"shape_type":"s","margin":3,)"
         R"("thumbnail_base64":"t"})",
         "missing field `json`"},
        {"{}", "missing field `name`"},
        // Members are visited in byte order of their names, so height is refused before width.
        {R"({"width":"50","height":"30","name":1})", "invalid type: string \"30\", expected double"},
        // A bad member is reported before any missing field.
        {R"({"thumbnail_base64":null})", "invalid type: null, expected a string"},
        {R"({"name":"N","description":null,"key":"K"})", "invalid type: null, expected a string"},
        {R"({"width":true})", "invalid type: boolean `true`, expected double"},
        {R"(["N","D","K123456789",50,30,"rectangle",0,"{}","data:image/png;base64,AA"])", kSaveRead},
        {R"(["N","D","K",50,30,"rectangle",0,"{}"])", "invalid length 8, expected struct SaveLabelArgs with 9 elements"},
        {R"(["N","D","K",50,30,"rectangle",0,"{}","t",1])", "invalid length 10, expected fewer elements in array"},
        {R"(["N","D","K","50",30,"rectangle",0,"{}"])", "invalid type: string \"50\", expected double"},
        {"[]", "invalid length 0, expected struct SaveLabelArgs with 9 elements"},
        {R"("N")", "invalid type: string \"N\", expected struct SaveLabelArgs"},
        {"null", "invalid type: null, expected struct SaveLabelArgs"},
        {"7", "invalid type: integer `7`, expected struct SaveLabelArgs"},
    };
    check_all(read_save_label_args, cases);
}

// The id must be written as an integer: 3.0 is refused although it is whole, while the double
// fields accept 3, 3.0 and 1e0 alike. 9223372036854775807 is the largest int64 and passes; larger
// integers are refused as a bad value, not a bad type. The `"key":5` row shows that an update
// ignores a key, whatever its type.
TEST(LabelArgsReaderUpdate, ReadsTheIdAsA64BitInteger) {
    const std::string rest =
        R"("name":"N","description":"D","width":3,"height":3.0,"shape_type":"s","margin":1e0,"json":"j",)"
        R"("thumbnail_base64":"t")";
    const Case cases[] = {
        {R"({"id":3,)" + rest + "}", "3|N|D|3.0|3.0|s|1.0|j|t"},
        {R"({"id":-3,"key":5,)" + rest + "}", "-3|N|D|3.0|3.0|s|1.0|j|t"},
        {R"({"id":9223372036854775807,)" + rest + "}", "9223372036854775807|N|D|3.0|3.0|s|1.0|j|t"},
        {R"({"id":3.0,)" + rest + "}", "invalid type: floating point `3.0`, expected int64"},
        {R"({"id":1.5,)" + rest + "}", "invalid type: floating point `1.5`, expected int64"},
        {R"({"id":18446744073709551615,)" + rest + "}",
         "invalid value: integer `18446744073709551615`, expected int64"},
        {R"({"id":99999999999999999999,)" + rest + "}",
         "invalid value: integer `99999999999999999999`, expected int64"},
        {R"({"id":"3",)" + rest + "}", "invalid type: string \"3\", expected int64"},
        {"{" + rest + "}", "missing field `id`"},
        {R"([7,"N","D",3,3,"s",1,"j","t"])", "7|N|D|3.0|3.0|s|1.0|j|t"},
        {R"([7,"N","D",3,3,"s",1,"j"])", "invalid length 8, expected struct UpdateLabelArgs with 9 elements"},
        {R"([7,"N","D",3,3,"s",1,"j","t",null])", "invalid length 10, expected fewer elements in array"},
        {"true", "invalid type: boolean `true`, expected struct UpdateLabelArgs"},
    };
    check_all(read_update_label_args, cases);
}

// In an object the keyword may be left out or null, but in an array its place must be filled:
// `[0,20]` takes 0 for the keyword and is refused for its type, not its length. The reader sets no
// range and trims nothing, so offset -5, limit 0 and `" box "` pass through as given.
TEST(LabelArgsReaderList, KeywordIsOptional) {
    const Case cases[] = {
        {R"({"offset":0,"limit":20})", "none|0|20"},
        {R"({"keyword":null,"offset":0,"limit":20})", "none|0|20"},
        {R"({"keyword":"","offset":-5,"limit":0})", "''|-5|0"},
        {R"({"keyword":" box ","offset":40,"limit":20})", "' box '|40|20"},
        {R"({"keyword":5,"offset":0,"limit":20})", "invalid type: integer `5`, expected a string"},
        {"{}", "missing field `offset`"},
        {R"({"offset":0})", "missing field `limit`"},
        {R"({"limit":1.5})", "invalid type: floating point `1.5`, expected int64"},
        {R"([null,0,20])", "none|0|20"},
        {R"(["k",1,2])", "'k'|1|2"},
        {R"([0,20])", "invalid type: integer `0`, expected a string"},
        {R"([null,0])", "invalid length 2, expected struct ListLabelsArgs with 3 elements"},
        {R"([null,0,20,1])", "invalid length 4, expected fewer elements in array"},
        {R"({"offset":0,"limit":20,"extra":[1,2]})", "none|0|20"},
        {R"("keyword")", "invalid type: string \"keyword\", expected struct ListLabelsArgs"},
    };
    check_all(read_list_labels_args, cases);
}

}  // namespace
}  // namespace tiklon::lib
