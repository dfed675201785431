// Kept apart from the rest of start-up: it alone needs the generated manifest, which only the
// executable links.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "framework/builder.h"
#include "lib/dispatcher.h"
#include "lib/startup.h"
#include "manifest/generate_context.h"

namespace tiklon::lib {
namespace {

[[noreturn]] void fatal(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::exit(101);
}

}  // namespace

void app_main() { run(); }

void run() {
    fw::Builder builder;
    builder.plugin(fw::dialog_plugin());
    builder.plugin(fw::fs_plugin());
    builder.plugin(fw::single_instance_plugin(on_second_instance));
    const auto services = real_startup_services();
    // Taken before the manifest and the windows are built, so that their time counts towards the
    // splash window's minimum display time.
    builder.manage(std::make_shared<SharedSetupState>(services.clock->now()));
    builder.setup([services](const fw::AppRef& app) { return on_setup(app, services); });
    builder.invoke_handler(dispatch_command);

    auto context = build_context_on_manifest_thread(manifest::generate_context);
    if (!context) fatal(context.error());
    auto app = builder.build(std::move(context).value());
    if (!app) fatal("error while running the application: " + app.error());
    app.value()->run();
    std::abort();  // the event loop never hands the thread back
}

}  // namespace tiklon::lib
