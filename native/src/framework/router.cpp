/*
 * Looks up the command for a call by its name and runs it, turning refusals, unknown names and
 * exceptions into rejections through the call's responder.
 */
#include "framework/router.h"

#include <exception>

namespace fw {

CommandRouter::CommandRouter(ResolvedCapability capability, CommandHandler handler)
    : capability_(std::move(capability)), handler_(std::move(handler)) {}

// Adding a key a second time replaces the earlier command.
void CommandRouter::add(std::string key, PluginCommand command) { commands_[std::move(key)] = std::move(command); }

std::string CommandRouter::not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

std::string CommandRouter::not_allowed(std::string_view name) {
    return "Command " + std::string(name) + " not allowed by ACL";
}

void CommandRouter::route(CommandCall& call, bool local_origin) const {
    // A copy taken before the command runs, so the catch blocks can still answer whatever the
    // command does to `call`.
    auto responder = call.responder;
    try {
        if (call.name.starts_with("plugin:")) {
            // A call without a window is refused before its label would be read. The check
            // precedes the lookup, so a forbidden name gets the same answer whether or not such a
            // command exists.
            const bool allowed = call.window && capability_.allows(call.name, call.window->label(), local_origin);
            if (!allowed) {
                responder->reject(not_allowed(call.name));
                return;
            }
            auto it = commands_.find(call.name);
            if (it == commands_.end()) {
                responder->reject(not_found(call.name));
                return;
            }
            it->second(call);
            return;
        }
        // The handler returns false for a name it does not know; an empty handler knows none.
        if (!handler_ || !handler_(call)) responder->reject(not_found(call.name));
    } catch (const std::exception& e) {
        // Only reaches the page when the command had not answered yet.
        responder->reject("Command " + call.name + " failed: " + e.what());
    } catch (...) {
        responder->reject("Command " + call.name + " failed");
    }
}

}  // namespace fw
