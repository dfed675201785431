/*
 * Checks how font family names are cleaned, cached and answered to the page. A scripted source
 * stands in for fontconfig and counts its calls, which shows whether a list came from the cache or
 * from a new enumeration. A command fills an empty cache and afterwards reads from it, while the
 * warm-up enumerates again and replaces what is stored. The last test goes through the dispatcher
 * to the machine's real fonts.
 */
#include "lib/system_fonts.h"

#include <gtest/gtest.h>

#include <deque>

#include "fake_app.h"
#include "framework/json.h"
#include "lib/dispatcher.h"

namespace tiklon::lib {
namespace {

using Names = std::vector<std::string>;

// Answers its scripted results in turn, the last one for ever after.
class ScriptedSource final : public tiklon::platform::fontconfig::FamilySource {
public:
    explicit ScriptedSource(std::deque<fw::Result<Names>> results) : results_(std::move(results)) {}
    fw::Result<Names> family_names() override {
        ++calls;
        // Copied before the pop, which would destroy the front element. The script must hold at
        // least one result, since front() on an empty deque is undefined.
        auto result = results_.front();
        if (results_.size() > 1) results_.pop_front();
        return result;
    }
    int calls = 0;

private:
    std::deque<fw::Result<Names>> results_;
};

TEST(SystemFontsCleanNames, TrimsDropsSortsByBytesAndRemovesRepeats) {
    struct Case {
        Names raw, cleaned;
    };
    // Trimming comes before removing repeats, so three spellings of "Arial" with different spaces
    // become one. Bytes decide the order: "ARIAL" precedes "Arial" because R is 0x52 and r is
    // 0x72, and a name starting with 0xC3 follows all the ASCII ones. The bytes E3 80 80 are
    // U+3000, a space character, so that name is dropped as blank.
    const Case cases[] = {
        {{" Arial", "Arial ", "Arial"}, {"Arial"}},
        {{"Arial", "ARIAL"}, {"ARIAL", "Arial"}},
        {{"   ", "\xE3\x80\x80", "", "Serif"}, {"Serif"}},
        {{"\xE2\x80\x8B"}, {"\xE2\x80\x8B"}},  // U+200B is not white space
        {{"arial", "Zapfino", "Arial Narrow", "Arial Black", "Arial", "\xC3\x84rial"},
         {"Arial", "Arial Black", "Arial Narrow", "Zapfino", "arial", "\xC3\x84rial"}},
        {{"DejaVu  Sans\t"}, {"DejaVu  Sans"}},  // white space inside stays
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(clean_font_names(c.raw), c.cleaned);
}

TEST(SystemFontsList, FailureLeavesTheCacheAndTheNextCallTriesAgain) {
    SystemFontCache cache;
    ScriptedSource source({fw::make_error("fontconfig gave no font list"), Names{"B", "A"}});
    auto first = list_system_fonts(cache, source);
    ASSERT_FALSE(first.ok());
    EXPECT_EQ(first.error(), "Failed to get system fonts");
    // The cache holds no value at all here, which differs from holding an empty list; this is why
    // the next call enumerates again.
    EXPECT_FALSE(cache.get().has_value());

    auto second = list_system_fonts(cache, source);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, (Names{"A", "B"}));
    EXPECT_EQ(source.calls, 2);
    // Filled now: answered from the cache.
    EXPECT_EQ(*list_system_fonts(cache, source), (Names{"A", "B"}));
    EXPECT_EQ(source.calls, 2);
}

// An empty list counts as filled, so "Late" is never fetched and the source is asked once.
TEST(SystemFontsList, AnEmptyListIsStoredLikeAnyOther) {
    SystemFontCache cache;
    ScriptedSource source({Names{}, Names{"Late"}});
    EXPECT_EQ(*list_system_fonts(cache, source), Names{});
    EXPECT_EQ(*list_system_fonts(cache, source), Names{});
    EXPECT_EQ(source.calls, 1);
}

TEST(SystemFontsWarmCache, StoresWhateverItFindsAndDropsFailures) {
    SystemFontCache cache;
    ScriptedSource source({Names{"Command"}, Names{"Warm"}, fw::make_error("gone")});
    // A command before the warm-up enumerates by itself.
    EXPECT_EQ(*list_system_fonts(cache, source), Names{"Command"});
    // The warm-up always stores, replacing the command's list.
    warm_font_cache(cache, source);
    EXPECT_EQ(cache.get(), Names{"Warm"});
    // A failed warm-up keeps what was there.
    warm_font_cache(cache, source);
    EXPECT_EQ(cache.get(), Names{"Warm"});
    // The source would give its error again if asked, so this success has to come from the cache.
    EXPECT_EQ(*list_system_fonts(cache, source), Names{"Warm"});
}

// Needs a machine with at least one font family. Strictly less between neighbours proves the order
// and the absence of repeats together; std::string compares by unsigned bytes, as the cleaning
// does.
TEST(SystemFontsCommand, AnswersTheMachinesFamiliesSortedEachOnce) {
    auto sink = std::make_shared<testing::FakeSink>();
    auto call = testing::make_call("list_system_fonts", fw::Bytes{}, std::make_shared<testing::FakeApp>(), sink);
    ASSERT_TRUE(dispatch_command(call));
    const auto answer = sink->wait_first();
    ASSERT_TRUE(answer.success) << answer.json_text;
    auto names = fw::parse_json(answer.json_text);
    ASSERT_TRUE(names.ok() && names->is_array()) << answer.json_text;
    EXPECT_FALSE(names->empty());
    for (std::size_t i = 1; i < names->size(); ++i) {
        EXPECT_LT((*names)[i - 1].get<std::string>(), (*names)[i].get<std::string>());
    }
}

}  // namespace
}  // namespace tiklon::lib
