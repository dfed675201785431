#include "manifest/generate_context.h"

#include "manifest/manifest_data.h"

namespace tiklon {

fw::Context generate_context() {
    fw::Context context;
    manifest_data::fill_manifest(context);
    context.assets = &manifest_data::embedded_assets();

    std::map<std::string, std::vector<fw::Grant>, std::less<>> grants;
    for (const manifest_data::GrantRow& row : manifest_data::grants()) {
        grants[std::string(row.key)].push_back(fw::Grant{std::string(row.window), row.local_only});
    }
    context.capability = fw::ResolvedCapability(std::move(grants));
    return context;
}

}  // namespace tiklon
