// Start-up: the program's main function, the manifest thread, the setup hook and the second-start
// callback.
#pragma once

#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/context.h"
#include "framework/result.h"
#include "lib/handover.h"

namespace tiklon::lib {

inline constexpr std::string_view kMainWindowTitle = "Label Designer";
inline constexpr std::size_t kManifestThreadStack = 8 * 1024 * 1024;

// The program's main function: calls run.
[[noreturn]] void app_main();

// Assembles the application (dialog, file-system and single-instance plugins, the managed
// SetupState with its start instant, the setup hook, the command handler), builds the manifest on
// a thread of its own, builds the application and runs its event loop. Never returns; a fatal
// failure writes one line to standard error and ends the process with exit code 101.
[[noreturn]] void run();

using ContextFactory = fw::Context (*)();

// Runs `generate` on a new thread with an 8 MiB stack and waits for it. The error is the fatal
// message: the thread could not be created, or `generate` failed instead of returning.
fw::Result<fw::Context> build_context_on_manifest_thread(ContextFactory generate);

// Turns off main's native frame, sets its title and starts the back end's start-up task.
fw::Result<void> on_setup(const fw::AppRef& app, StartupServices services);

// A second start only shows and focuses main.
void on_second_instance(const fw::AppRef& app, std::vector<std::string> args, std::string cwd);

}  // namespace tiklon::lib
