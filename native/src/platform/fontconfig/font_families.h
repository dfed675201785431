// Installed font family names from fontconfig, each in the user's language where the font has it.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/result.h"

namespace tiklon::platform::fontconfig {

// Where family names come from: one name per listed font, uncleaned, in the source's order.
class FamilySource {
public:
    virtual ~FamilySource() = default;
    virtual fw::Result<std::vector<std::string>> family_names() = 0;
};

// Lists every font with its family names and their languages (FcFontList); fails when fontconfig
// gives no list or a name is not UTF-8. The user's language is read once per process.
class FontconfigSource final : public FamilySource {
public:
    fw::Result<std::vector<std::string>> family_names() override;
};

// The language of a locale value such as "de_DE.UTF-8@euro": "de-de"; empty for "C", "POSIX" and "".
std::string locale_language(std::string_view locale);

// The language of the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
std::string user_language();

// One font's names with their languages (as fontconfig's familylang gives them): the name in
// `language` (exactly, else the same language in another territory), else in English, else the
// first. Empty when there are no names.
std::string choose_family_name(const std::vector<std::pair<std::string, std::string>>& names_by_language,
                               std::string_view language);

}  // namespace tiklon::platform::fontconfig
