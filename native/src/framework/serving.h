// What the asset scheme tells the web view about an answered entry.
#pragma once

#include <string_view>

namespace fw {

// The content type of an asset by its extension ("text/javascript" for scripts: module scripts
// of any other type are refused by the web view); unknown extensions are binary.
std::string_view content_type_for(std::string_view key);

}  // namespace fw
