/*
 * Resolves one capability into flat grant rows by expanding each permission it lists into command
 * keys and pairing every key with every window label. resolve_capability checks the capability's
 * shape first, then hands permission ids to a Resolver, which looks them up in the shared sets
 * JSON and recurses through groups that refer to other permissions. Keys collect in a list owned
 * by the caller. The first error ends the whole resolution, so rows are returned either complete
 * or not at all.
 */
#include "codegen/permissions.h"

#include <algorithm>

namespace tiklon::tools::codegen {

using nlohmann::json;

namespace {

// "allow-toggle-maximize" allows "toggle_maximize".
std::string command_of_allow(const std::string& member) {
    // The caller must have checked the prefix: substr throws when the text is shorter than
    // "allow-".
    std::string command = member.substr(std::string_view("allow-").size());
    std::replace(command.begin(), command.end(), '-', '_');
    return command;
}

// An empty array passes, so an empty list is valid and simply contributes nothing.
bool is_string_list(const json& value) {
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_string(); });
}

// Holds a reference to the sets, which must outlive it. An error leaves ids on the stack, so a
// resolver is not reused after a failed expand.
class Resolver {
public:
    explicit Resolver(const json& sets) : sets_(sets) {}

    // Appends "plugin:{area}|{command}" for every command that permission `id` reaches.
    fw::Result<void> expand(const std::string& id, std::vector<std::string>& keys) {
        // Only groups still being expanded are on the stack. If a:x lists a:y and a:y lists a:x,
        // the stack is [a:x, a:y] when a:x comes up again, and the recursion stops here.
        if (std::find(stack_.begin(), stack_.end(), id) != stack_.end()) {
            return fw::make_error("permission " + id + " includes itself");
        }
        // The last colon splits the id, since set names may contain colons themselves:
        // "core:window:default" gives set "core:window" and member "default".
        const auto colon = id.rfind(':');
        if (colon == std::string::npos) return fw::make_error("permission " + id + " names no permission set");
        const std::string set_name = id.substr(0, colon);
        const std::string member = id.substr(colon + 1);
        auto set = sets_.find(set_name);
        if (set == sets_.end() || !set->is_object()) return fw::make_error("unknown permission set " + set_name);

        // Groups are tried first, so a group hides a plain permission of the same name, and a set
        // that has only groups needs no "area".
        if (auto group = set->find("sets"); group != set->end() && group->contains(member)) {
            const json& refs = (*group)[member];
            if (!is_string_list(refs)) return fw::make_error("permission set " + id + " must list permission names");
            stack_.push_back(id);
            for (const json& ref : refs) {
                const std::string name = ref.get<std::string>();
                // A name without a colon belongs to the current set: inside "core:window",
                // "allow-close" becomes "core:window:allow-close". A name with a colon is taken as
                // a full id.
                auto done = expand(name.find(':') == std::string::npos ? set_name + ":" + name : name, keys);
                if (!done) return done;
            }
            // Popping lets sibling branches reach the same group again; that is repetition, not a
            // cycle.
            stack_.pop_back();
            return fw::ok();
        }

        auto area = set->find("area");
        if (area == set->end() || !area->is_string()) {
            return fw::make_error("unknown permission " + id);
        }
        std::vector<std::string> commands;
        // An explicit entry wins over the "allow-" rule below, even when its own name starts with
        // "allow-".
        if (auto explicit_ = set->find("permissions"); explicit_ != set->end() && explicit_->contains(member)) {
            const json& list = (*explicit_)[member];
            if (!is_string_list(list)) return fw::make_error("permission " + id + " must list command names");
            commands = list.get<std::vector<std::string>>();
        } else if (auto all = set->find("commands"); member.starts_with("allow-") && all != set->end() &&
                                                      is_string_list(*all) &&
                                                      std::count(all->begin(), all->end(), command_of_allow(member))) {
            commands.push_back(command_of_allow(member));
        } else {
            return fw::make_error("unknown permission " + id);
        }
        for (const std::string& command : commands) keys.push_back("plugin:" + area->get<std::string>() + "|" + command);
        return fw::ok();
    }

private:
    const json& sets_;
    std::vector<std::string> stack_;
};

}  // namespace

fw::Result<std::vector<GrantRow>> resolve_capability(const json& capability, const json& sets) {
    // The object test must come first because value() throws on other JSON types. A missing
    // identifier becomes null and fails the text test.
    if (!capability.is_object() || !capability.value("identifier", json()).is_string()) {
        return fw::make_error("a capability must be an object with a text \"identifier\"");
    }
    const std::string name = capability["identifier"].get<std::string>();
    for (const auto& [field, value] : capability.items()) {
        if (field != "identifier" && field != "description" && field != "local" && field != "windows" &&
            field != "permissions") {
            return fw::make_error("capability " + name + ": unsupported field \"" + field + "\"");
        }
    }
    // Pages come only from the embedded assets: a grant for remote content would have nothing to match.
    if (capability.value("local", true) != true) {
        return fw::make_error("capability " + name + ": only local content can be granted");
    }
    // A missing list counts as empty. Without windows no rows result, yet the permissions are
    // still resolved and can still fail.
    const json windows = capability.value("windows", json::array());
    const json permissions = capability.value("permissions", json::array());
    if (!is_string_list(windows) || !is_string_list(permissions)) {
        return fw::make_error("capability " + name + ": \"windows\" and \"permissions\" must be lists of texts");
    }
    // Labels are copied into the rows literally, so a pattern such as "main-*" is refused rather
    // than stored as a label.
    for (const json& window : windows) {
        if (window.get<std::string>().find_first_of("*?[") != std::string::npos) {
            return fw::make_error("capability " + name + ": window patterns must be plain labels");
        }
    }

    Resolver resolver(sets);
    std::vector<GrantRow> rows;
    for (const json& permission : permissions) {
        std::vector<std::string> keys;
        if (auto done = resolver.expand(permission.get<std::string>(), keys); !done) {
            return fw::make_error("capability " + name + ": " + done.error());
        }
        // Two keys and two windows give four rows, with the windows varying fastest. The final
        // true is local_only, which the check on "local" above has already established.
        for (const std::string& key : keys) {
            for (const json& window : windows) rows.push_back({key, window.get<std::string>(), true});
        }
    }
    return rows;
}

}  // namespace tiklon::tools::codegen
