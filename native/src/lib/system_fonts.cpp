/*
 * Lists the installed font families and keeps the cleaned list in a process-wide cache. The
 * command answers from the cache and enumerates only when nothing is stored; the warm-up always
 * enumerates and replaces the list. Both clean names the same way, and neither stores a failure,
 * so the next request tries again.
 */
#include "lib/system_fonts.h"

#include <algorithm>

#include "framework/text.h"
#include "lib/answer.h"

namespace tiklon::lib {
namespace {

platform::fontconfig::FamilySource& system_source() {
    static platform::fontconfig::FontconfigSource source;
    return source;
}

}  // namespace

// Returns a copy, so the caller works on its list without the lock.
std::optional<std::vector<std::string>> SystemFontCache::get() const {
    std::lock_guard lock(mutex_);
    return names_;
}

void SystemFontCache::store(std::vector<std::string> names) {
    std::lock_guard lock(mutex_);
    names_ = std::move(names);
}

std::vector<std::string> clean_font_names(std::vector<std::string> names) {
    std::vector<std::string> cleaned;
    cleaned.reserve(names.size());
    for (auto& name : names) {
        const auto trimmed = fw::trim_white_space(name);
        if (!trimmed.empty()) cleaned.emplace_back(trimmed);
    }
    // std::string compares as unsigned bytes: no case folding, no collation.
    std::sort(cleaned.begin(), cleaned.end());
    // std::unique drops only neighbouring repeats, so the sort must come first: "Arial ", "",
    // "arial", "Arial" ends as "Arial", "arial".
    cleaned.erase(std::unique(cleaned.begin(), cleaned.end()), cleaned.end());
    return cleaned;
}

fw::Result<std::vector<std::string>> enumerate_system_fonts(platform::fontconfig::FamilySource& source) {
    auto names = source.family_names();
    if (!names) return fw::make_error(kFontListFailed);
    return clean_font_names(std::move(names).value());
}

fw::Result<std::vector<std::string>> list_system_fonts(SystemFontCache& cache, platform::fontconfig::FamilySource& source) {
    // Check and store are separate locked steps: two early callers may both enumerate, and the
    // later store wins.
    if (auto cached = cache.get()) return std::move(*cached);
    auto names = enumerate_system_fonts(source);
    if (names) cache.store(*names);
    return names;
}

void warm_font_cache(SystemFontCache& cache, platform::fontconfig::FamilySource& source) {
    auto names = enumerate_system_fonts(source);
    if (names) cache.store(std::move(names).value());
}

void warm_system_font_cache() { warm_font_cache(SYSTEM_FONT_CACHE, system_source()); }

void invoke_list_system_fonts(fw::CommandCall& call) {
    answer(call, list_system_fonts(SYSTEM_FONT_CACHE, system_source()));
}

}  // namespace tiklon::lib
