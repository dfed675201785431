// Commands on the calling window, the about and preferences events, and the platform's name.
#pragma once

#include <string_view>

#include "framework/command.h"

namespace tiklon::lib {

inline constexpr std::string_view kShowAboutEvent = "show-about";
inline constexpr std::string_view kShowPreferencesEvent = "show-preferences";

// The platform this build runs on: "windows", "macos" or "linux".
std::string_view platform_name();

// Answer null whatever the window operation did.
void invoke_minimize_window(fw::CommandCall& call);
void invoke_close_window(fw::CommandCall& call);
// Asks whether the calling window is maximised, then restores or maximises it; answers the first
// failure's text alone.
void invoke_toggle_maximize_window(fw::CommandCall& call);
// Emit their event with payload null to every listener.
void invoke_show_about_window(fw::CommandCall& call);
void invoke_show_preferences(fw::CommandCall& call);
void invoke_get_platform_info(fw::CommandCall& call);

}  // namespace tiklon::lib
