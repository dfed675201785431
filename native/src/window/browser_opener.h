// Where links and resource files go: the user's default web browser, behind an interface so that
// tests can stand in for it.
#pragma once

#include <string_view>

#include "framework/result.h"

namespace tiklon::window {

class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    // Opens `text` (a URL, or else a path) in the browser; the error is the opener's text.
    virtual fw::Result<void> open(std::string_view text) = 0;
};

// The desktop's default "http" handler.
class DefaultBrowserOpener final : public BrowserOpener {
public:
    fw::Result<void> open(std::string_view text) override;
};

}  // namespace tiklon::window
