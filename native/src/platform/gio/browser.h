// Opening a text in the user's default web browser: the default handler of "http" URLs.
#pragma once

#include <string>
#include <string_view>

#include "framework/result.h"

namespace tiklon::platform::gio {

// What the browser is given for `text`: the text unchanged when it parses as a URL whose scheme
// is longer than one letter (one letter is a drive), otherwise the file URL of the text as a path,
// made absolute against the current folder. Either way it starts with a letter, so the browser
// never takes it for an option. Fails with "failed to convert path to url".
fw::Result<std::string> browser_target(std::string_view text);

// Starts the default "http" handler with the target as its one URI argument, standard streams on
// /dev/null, without a shell; returns once the process has started. Fails with "failed to get
// default browser", "The default web browser command contains invalid unicode characters",
// "invalid command", "failed to convert path to url", or the system's text for a failed start.
fw::Result<void> open_in_default_browser(std::string_view text);

}  // namespace tiklon::platform::gio
