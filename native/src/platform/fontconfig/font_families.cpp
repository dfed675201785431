/*
 * Lists the installed fonts through fontconfig and picks one name for each. The user's language
 * comes from the environment, reduced to a lower-case, hyphenated tag, and family_names keeps it
 * for the life of the process. A font's names are gathered with their language tags and handed to
 * choose_family_name, which compares tags in that same form. Repeated names are kept, and one
 * malformed name fails the whole list.
 */
#include "platform/fontconfig/font_families.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>

#include "framework/utf8.h"

namespace tiklon::platform::fontconfig {
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c == '_') c = '-';
    }
    return out;
}

std::string_view primary_language(std::string_view tag) { return tag.substr(0, tag.find('-')); }

struct ObjectSetDeleter {
    void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};

}  // namespace

std::string locale_language(std::string_view locale) {
    // The codeset is cut off first, so that "C.UTF-8" is also seen as "C" and gives no language.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") return {};
    return lower(locale);
}

std::string user_language() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first value set decides even when it names no language: LC_ALL=C with LANG=de_DE
        // gives an empty result.
        if (value != nullptr && *value != '\0') return locale_language(value);
    }
    return {};
}

std::string choose_family_name(const std::vector<std::pair<std::string, std::string>>& names_by_language,
                               std::string_view language) {
    if (names_by_language.empty()) return {};
    const std::string wanted = lower(language);
    const std::pair<std::string, std::string>* same_language = nullptr;
    const std::pair<std::string, std::string>* english = nullptr;
    for (const auto& entry : names_by_language) {
        const std::string lang = lower(entry.second);
        // An empty wanted language must not match a name whose tag is empty; the choice then falls
        // to English.
        if (!wanted.empty() && lang == wanted) return entry.first;
        // For "de-at", names tagged "en" and "de" give the "de" one; an exact tag further on still
        // wins.
        if (!wanted.empty() && !same_language && primary_language(lang) == primary_language(wanted)) {
            same_language = &entry;
        }
        if (!english && primary_language(lang) == "en") english = &entry;
    }
    if (same_language) return same_language->first;
    if (english) return english->first;
    return names_by_language.front().first;
}

fw::Result<std::vector<std::string>> FontconfigSource::family_names() {
    static const std::string language = user_language();
    const fw::Error failed = fw::make_error("fontconfig gave no font list");

    const std::unique_ptr<FcPattern, PatternDeleter> everything(FcPatternCreate());
    const std::unique_ptr<FcObjectSet, ObjectSetDeleter> wanted(
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, static_cast<char*>(nullptr)));
    if (!everything || !wanted) return failed;
    // The empty pattern matches every font, and the object set limits what comes back to names and
    // their languages.
    const std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, everything.get(), wanted.get()));
    if (!fonts) return failed;

    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(fonts->nfont));
    for (int i = 0; i < fonts->nfont; ++i) {
        std::vector<std::pair<std::string, std::string>> localised;
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
            // Not FcUtf8Len: it lets surrogates, overlong forms and values past U+10FFFF through,
            // and the page would then get a list that is not valid JSON.
            if (!fw::is_utf8(reinterpret_cast<const char*>(family))) {
                return fw::make_error("a font family name is not UTF-8");
            }
            FcChar8* lang = nullptr;
            // The n-th language belongs to the n-th name; a name without one gets an empty tag.
            const bool has_lang = FcPatternGetString(fonts->fonts[i], FC_FAMILYLANG, n, &lang) == FcResultMatch;
            // Copied into strings, because both pointers refer to memory that goes with the font
            // set.
            localised.emplace_back(reinterpret_cast<const char*>(family),
                                   has_lang ? reinterpret_cast<const char*>(lang) : "");
        }
        if (!localised.empty()) names.push_back(choose_family_name(localised, language));
    }
    return names;
}

}  // namespace tiklon::platform::fontconfig
