// The arms of the URL and resource-file commands.
#pragma once

#include <memory>

#include "framework/command.h"
#include "window/browser_opener.h"

namespace tiklon::lib {

// The opener these commands use: the desktop's default browser unless one was put in its place
// (null puts the default back). Any thread.
std::shared_ptr<window::BrowserOpener> browser_opener();
void set_browser_opener(std::shared_ptr<window::BrowserOpener> opener);

// Read `url` and open it; the first two answer the opener's text alone, open_website_url puts
// "Failed to open URL: " before it.
void invoke_open_url_in_browser(fw::CommandCall& call);
void invoke_open_external_url(fw::CommandCall& call);
void invoke_open_website_url(fw::CommandCall& call);
// Reads `filename` and opens that file of the resource folder.
void invoke_open_resource_file(fw::CommandCall& call);

}  // namespace tiklon::lib
