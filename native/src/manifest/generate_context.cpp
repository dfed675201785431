/*
 * Assembles the framework's start-up context from build-time manifest data, turning the flat grant
 * rows into a look-up by key.
 */
#include "manifest/generate_context.h"

#include "manifest/manifest_data.h"

namespace tiklon::manifest {

fw::Context generate_context() {
    fw::Context context;
    fill_manifest(context);
    context.assets = &embedded_assets();

    std::map<std::string, std::vector<fw::Grant>, std::less<>> granted;
    for (const GrantRow& row : grants()) {
        // Rows sharing a key add up: one command granted to two windows gets one entry with two
        // grants.
        granted[std::string(row.key)].push_back(fw::Grant{std::string(row.window), row.local_only});
    }
    context.capability = fw::ResolvedCapability(std::move(granted));
    return context;
}

}  // namespace tiklon::manifest
