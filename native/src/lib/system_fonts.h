// The process-wide cache of installed font family names, and the command that answers it.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/command.h"
#include "framework/result.h"
#include "platform/fontconfig/font_families.h"

namespace tiklon::lib {

inline constexpr const char* kFontListFailed = "Failed to get system fonts";

// An optional list behind a mutex, held only to copy the list in or out.
class SystemFontCache {
public:
    std::optional<std::vector<std::string>> get() const;
    // Replaces whatever was stored; an empty list counts as stored.
    void store(std::vector<std::string> names);

private:
    mutable std::mutex mutex_;
    std::optional<std::vector<std::string>> names_;
};

// Never destroyed, so that a warm-up still running at exit finds it whole.
inline SystemFontCache& SYSTEM_FONT_CACHE = *new SystemFontCache;

// The names trimmed of White_Space, empty ones dropped, sorted by bytes, each once.
std::vector<std::string> clean_font_names(std::vector<std::string> names);

// A fresh, cleaned list; any failure of the source is "Failed to get system fonts". No lock held.
fw::Result<std::vector<std::string>> enumerate_system_fonts(platform::fontconfig::FamilySource& source);

// The cached list; when there is none, enumerates with no lock held and stores the result. A
// failure leaves the cache as it was.
fw::Result<std::vector<std::string>> list_system_fonts(SystemFontCache& cache, platform::fontconfig::FamilySource& source);

// Enumerates and stores, replacing any list; drops a failure.
void warm_font_cache(SystemFontCache& cache, platform::fontconfig::FamilySource& source);

// warm_font_cache on SYSTEM_FONT_CACHE from fontconfig. Blocking: run it off the UI thread.
void warm_system_font_cache();

// list_system_fonts: reads nothing, answers the names as an array of strings.
void invoke_list_system_fonts(fw::CommandCall& call);

}  // namespace tiklon::lib
