/*
 * Collects the parts of an application and reads the input of a save dialog and a file write. The
 * Builder setters store into one Parts object and return the builder for chaining.
 * read_save_options turns a call's "options" map into dialog settings, leaving absent or null
 * entries unset and stopping at the first entry of the wrong kind. write_file_command takes the
 * contents from the raw body and the path from a header, then answers through the responder.
 */
#include "framework/builder.h"

#include "framework/args.h"
#include "framework/percent_decode.h"
#include "framework/plugins.h"

namespace fw {

// unique_ptr needs Parts complete to create and destroy it, and builder.h only declares it, so
// these members are defined here. A moved-from builder holds no Parts: call no setter on it until
// it is assigned again.
Builder::Builder() : parts_(std::make_unique<Parts>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
    parts_->plugins.push_back(std::move(plugin));
    return *this;
}

// A later call replaces the hook, as invoke_handler does with the handler; plugins accumulate in
// call order.
Builder& Builder::setup(SetupHook hook) {
    parts_->setup = std::move(hook);
    return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
    parts_->handler = std::move(handler);
    return *this;
}

ManagedStates& Builder::states() { return parts_->states; }

std::unique_ptr<Plugin> dialog_plugin() { return std::make_unique<DialogPlugin>(); }
std::unique_ptr<Plugin> fs_plugin() { return std::make_unique<FsPlugin>(); }
std::unique_ptr<Plugin> single_instance_plugin(SecondInstanceCallback on_second_instance) {
    return std::make_unique<SingleInstancePlugin>(std::move(on_second_instance));
}

namespace {

Result<std::optional<std::string>> optional_text(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::optional<std::string>{};
    if (!it->is_string()) return make_error(std::string("invalid save dialog option `") + key + "`: " + type_detail(*it, "a string"));
    return std::optional<std::string>(it->get<std::string>());
}

}  // namespace

Result<SaveDialogOptions> read_save_options(const CommandCall& call) {
    SaveDialogOptions out;
    const auto* body = std::get_if<Json>(&call.body);
    // A call without a JSON object, or without options, is valid and gives the defaults.
    if (!body || !body->is_object()) return out;
    auto it = body->find("options");
    if (it == body->end() || it->is_null()) return out;
    if (!it->is_object()) return make_error("invalid save dialog options: " + type_detail(*it, "a map"));
    const Json& options = *it;

    auto default_path = optional_text(options, "defaultPath");
    if (!default_path) return std::move(default_path).take_error();
    out.default_path = *default_path;
    auto title = optional_text(options, "title");
    if (!title) return std::move(title).take_error();
    out.title = *title;

    auto filters = options.find("filters");
    if (filters == options.end() || filters->is_null()) return out;
    if (!filters->is_array()) return make_error("invalid save dialog option `filters`: " + type_detail(*filters, "a sequence"));
    for (const auto& f : *filters) {
        auto name = f.is_object() ? f.find("name") : f.end();
        auto exts = f.is_object() ? f.find("extensions") : f.end();
        // The end() tests must stand before the dereferences: the filter {"name": "Text"} has no
        // extensions and fails here. An empty extension list is accepted.
        if (!f.is_object() || name == f.end() || !name->is_string() || exts == f.end() || !exts->is_array()) {
            return make_error("invalid save dialog filter: expected a name and a list of extensions");
        }
        SaveDialogOptions::Filter filter{name->get<std::string>(), {}};
        for (const auto& e : *exts) {
            if (!e.is_string()) return make_error("invalid save dialog filter: expected a name and a list of extensions");
            filter.extensions.push_back(e.get<std::string>());
        }
        out.filters.push_back(std::move(filter));
    }
    return out;
}

void write_file_command(CommandCall& call, const FsScope& scope) {
    const auto* bytes = std::get_if<Bytes>(&call.body);
    auto header = call.headers.find("path");
    if (!bytes || header == call.headers.end()) {
        call.responder->reject("missing file path or contents");
        return;
    }
    // The page sends the path URI-encoded.
    auto path = percent_decode(header->second, MalformedEscape::refuse);
    // A malformed escape such as %zz is refused, so nothing is written under a half-decoded name;
    // a good path, %2Ftmp%2Fa.txt, is /tmp/a.txt by now.
    if (!path) {
        call.responder->reject("invalid file path: " + path.error());
        return;
    }
    auto written = write_file_in_scope(scope, *path, *bytes);
    if (!written) {
        call.responder->reject(written.error());
        return;
    }
    call.responder->resolve(nullptr);
}

}  // namespace fw
