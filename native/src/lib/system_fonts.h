// The process-wide cache of installed font family names.
#pragma once

namespace tiklon {

// Fills the cache ahead of the first request; drops any failure. Blocking: run it off the UI thread.
void warm_system_font_cache();

}  // namespace tiklon
