/*
 * Pins the exact text utf8_fault returns: empty for well-formed bytes, otherwise the kind of fault
 * and the byte index where it starts.
 */
#include "database/sqlite.h"

#include <gtest/gtest.h>

namespace tiklon::database {
namespace {

TEST(SqliteUtf8Fault, NamesTheFirstBadSequence) {
    struct Case {
        std::string bytes;
        std::string fault;
    };
    // A bad sequence counts the bytes that were still valid: E2 82 before y gives 2, while the
    // same bytes at the end of input are incomplete.
    const Case cases[] = {
        {"plain", ""},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", ""},
        {"ab\x80", "invalid utf-8 sequence of 1 bytes from index 2"},
        {"\xC0\xAF", "invalid utf-8 sequence of 1 bytes from index 0"},   // overlong lead
        {"\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // overlong
        {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate
        {"x\xE2\x82y", "invalid utf-8 sequence of 2 bytes from index 1"},
        {"x\xE2\x82", "incomplete utf-8 byte sequence from index 1"},
        {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // above U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_fault(c.bytes), c.fault) << c.fault;
}

}  // namespace
}  // namespace tiklon::database
