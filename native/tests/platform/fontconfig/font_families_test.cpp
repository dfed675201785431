/*
 * Checks how a locale value becomes a language tag, how that tag picks one of a font's names, and
 * whether the names gathered from Fontconfig agree with fc-list. The tag and name choices are
 * tested with fixed tables; the user-language test swaps the process environment for each row and
 * puts it back afterwards. The last test depends on the machine: it needs fc-list and at least one
 * installed font, and compares the two listings in both directions.
 */
#include "platform/fontconfig/font_families.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

namespace tiklon::platform::fontconfig {
namespace {

TEST(FontFamiliesLocaleLanguage, FromLocaleValues) {
    const std::pair<std::string, std::string> cases[] = {
        {"de_DE.UTF-8@euro", "de-de"}, {"pt_BR", "pt-br"}, {"ja", "ja"},    {"sr_RS@latin", "sr-rs"},
        {"C", ""},                     {"C.UTF-8", ""},    {"POSIX", ""}, {"", ""},
    };
    // Codeset and modifier are dropped and the rest is lowered with a hyphen, so
    // "de_DE.UTF-8@euro" gives "de-de". "C" and "POSIX" name no language and give an empty tag, as
    // an empty value does.
    for (const auto& [locale, language] : cases) EXPECT_EQ(locale_language(locale), language) << locale;
}

// Sets or clears the three locale variables for one scope.
class LocaleEnvironment {
public:
    LocaleEnvironment(std::optional<std::string> all, std::optional<std::string> messages,
                      std::optional<std::string> lang) {
        // All three old values are saved before the first one is changed, so the destructor can
        // restore the state from before this object.
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The value is copied, because the pointer from getenv may not outlive a later setenv
            // or unsetenv of the same variable.
            saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        set("LC_ALL", all);
        set("LC_MESSAGES", messages);
        set("LANG", lang);
    }
    ~LocaleEnvironment() {
        // Pairs each name with its saved value by index, so the count here must stay in step with
        // kNames.
        for (std::size_t i = 0; i < 3; ++i) set(kNames[i], saved_[i]);
    }

private:
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    static void set(const char* name, const std::optional<std::string>& value) {
        // An empty string is set as an empty variable, while nullopt removes the variable. The
        // second case below relies on that difference.
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // Filled in the order of kNames; nullopt means the variable did not exist.
    std::vector<std::optional<std::string>> saved_;
};

TEST(FontFamiliesUserLanguage, FirstSetVariableWins) {
    struct Case {
        std::optional<std::string> all, messages, lang;
        std::string language;
    };
    const Case cases[] = {
        {"fr_FR.UTF-8", "de_DE", "ja_JP", "fr-fr"},
        {"", "de_DE", "ja_JP", "de-de"},  // an empty value counts as unset
        {std::nullopt, std::nullopt, "ja_JP.UTF-8", "ja-jp"},
        {std::nullopt, std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so each row starts from the machine's own environment.
        LocaleEnvironment environment(c.all, c.messages, c.lang);
        EXPECT_EQ(user_language(), c.language) << c.language;
    }
}

TEST(FontFamiliesChoose, UserLanguageThenEnglishThenFirst) {
    using Names = std::vector<std::pair<std::string, std::string>>;
    const Names japanese_font = {{"IPAGothic", "en"}, {"IPAゴシック", "ja"}};
    // No name here is for "zh-hk", so the first Chinese one, "zh-cn", is expected, ahead of the
    // English name.
    const Names territories = {{"Noto Sans CJK SC", "zh-cn"}, {"Noto Sans CJK TC", "zh-tw"}, {"Noto Sans CJK", "en"}};
    const Names no_english = {{"Schrift", "de"}, {"Police", "fr"}};
    struct Case {
        Names names;
        std::string language, chosen;
    };
    const Case cases[] = {
        {japanese_font, "ja-jp", "IPAゴシック"},  // same language, the font names no territory
        {japanese_font, "ja", "IPAゴシック"},
        {japanese_font, "de-de", "IPAGothic"},  // English when the user's language is missing
        {japanese_font, "", "IPAGothic"},
        {territories, "zh-tw", "Noto Sans CJK TC"},  // the exact territory before another one
        {territories, "ZH_CN", "Noto Sans CJK SC"},
        {territories, "zh-hk", "Noto Sans CJK SC"},
        {no_english, "it-it", "Schrift"},  // neither: the first
        {{{"Plain", ""}}, "en-us", "Plain"},
        {{}, "en", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(choose_family_name(c.names, c.language), c.chosen) << c.language;
}

// fc-list's family names, each line split at its unescaped commas.
std::vector<std::set<std::string>> fc_list_families() {
    std::vector<std::set<std::string>> lines;
    // A stream from popen has to be closed with pclose, which the deleter does on each way out. If
    // the shell cannot find fc-list, the stream is merely empty and so is the result.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen("fc-list : family", "r"), pclose);
    if (!pipe) return lines;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        std::set<std::string> names;
        std::string name;
        for (const char* p = buffer; *p != '\0' && *p != '\n'; ++p) {
            // The backslash is skipped and the next character taken literally, so `A\,B,C` yields
            // the names "A,B" and "C".
            if (*p == '\\' && p[1] != '\0') {
                name += *++p;
            } else if (*p == ',') {
                names.insert(name);
                name.clear();
            } else {
                name += *p;
            }
        }
        // The last name has no comma after it. This insert also means no set is empty, so the test
        // may dereference line.begin().
        names.insert(name);
        lines.push_back(std::move(names));
    }
    return lines;
}

TEST(FontFamiliesFontconfig, NamesEveryFamilyThatFcListShows) {
    auto names = FontconfigSource().family_names();
    ASSERT_TRUE(names.ok()) << names.error();
    const auto listed = fc_list_families();
    ASSERT_FALSE(listed.empty()) << "fc-list shows no fonts on this machine";
    const std::set<std::string> ours(names->begin(), names->end());

    std::set<std::string> known;
    for (const auto& line : listed) {
        known.insert(line.begin(), line.end());
        // One line holds the alternative names of a family, and one of them among ours is enough.
        bool found = false;
        for (const auto& name : line) found = found || ours.count(name) > 0;
        EXPECT_TRUE(found) << "no name of \"" << *line.begin() << "\" is listed";
    }
    // The other direction: a name of ours may come from any line, but it must be one that fc-list
    // printed.
    for (const auto& name : ours) EXPECT_TRUE(known.count(name)) << name << " is not one of fc-list's";
}

}  // namespace
}  // namespace tiklon::platform::fontconfig
