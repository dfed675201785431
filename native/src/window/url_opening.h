// The bodies of the URL and resource-file commands.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "framework/result.h"
#include "window/browser_opener.h"

namespace tiklon::window {

// The URL goes to the opener exactly as given; the error is the opener's text alone.
fw::Result<void> open_url(BrowserOpener& opener, std::string_view url);
// As open_url, with "Failed to open URL: " before the opener's text.
fw::Result<void> open_website_url(BrowserOpener& opener, std::string_view url);

// Opens `filename`, relative to the resource folder, as a file URL, provided its canonical form
// lies inside the folder's canonical form. The texts name `filename` as received.
fw::Result<void> open_resource_file(BrowserOpener& opener, const fw::Result<std::filesystem::path>& resource_dir,
                                    std::string_view filename);

// "file://" and the absolute path, every byte outside A-Z a-z 0-9 - . _ ~ / percent-encoded, so
// that "#", "?", "%" or a blank in a name cannot point at another file.
std::string file_url(const std::filesystem::path& absolute_path);

}  // namespace tiklon::window
