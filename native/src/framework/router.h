// Routes every command call: framework and plugin keys through the capability check to the
// commands built here, every other name to the application's handler. Every path answers once.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "framework/command.h"
#include "framework/context.h"

namespace fw {

// A built framework or plugin command; it answers through call.responder (now or later).
using PluginCommand = std::function<void(CommandCall&)>;

class CommandRouter {
public:
    CommandRouter(ResolvedCapability capability, CommandHandler handler);

    void add(std::string key, PluginCommand command);

    // `local_origin`: the calling page was served from the application's own asset origin.
    void route(CommandCall& call, bool local_origin) const;

    static std::string not_found(std::string_view name);
    static std::string not_allowed(std::string_view name);

private:
    ResolvedCapability capability_;
    CommandHandler handler_;
    std::map<std::string, PluginCommand, std::less<>> commands_;
};

}  // namespace fw
