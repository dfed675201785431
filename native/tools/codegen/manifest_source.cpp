#include "codegen/manifest_source.h"

#include <spng.h>

#include <charconv>
#include <memory>
#include <optional>
#include <regex>

#include "codegen/cpp_source.h"

namespace tiklon::tools::codegen {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

enum class Kind { Text, Number, OptionalNumber, Flag };

struct WindowKey {
    const char* json_name;
    const char* member;
    Kind kind;
};

// The window settings the framework understands; any other key is refused rather than ignored.
constexpr WindowKey kWindowKeys[] = {
    {"label", "label", Kind::Text},
    {"url", "url", Kind::Text},
    {"title", "title", Kind::Text},
    {"width", "width", Kind::Number},
    {"height", "height", Kind::Number},
    {"minWidth", "min_width", Kind::OptionalNumber},
    {"minHeight", "min_height", Kind::OptionalNumber},
    {"maxWidth", "max_width", Kind::OptionalNumber},
    {"maxHeight", "max_height", Kind::OptionalNumber},
    {"x", "x", Kind::OptionalNumber},
    {"y", "y", Kind::OptionalNumber},
    {"center", "center", Kind::Flag},
    {"resizable", "resizable", Kind::Flag},
    {"transparent", "transparent", Kind::Flag},
    {"visible", "visible", Kind::Flag},
    {"decorations", "decorations", Kind::Flag},
    {"alwaysOnTop", "always_on_top", Kind::Flag},
    {"alwaysOnBottom", "always_on_bottom", Kind::Flag},
    {"create", "create", Kind::Flag},
    {"focus", "focus", Kind::Flag},
    {"focusable", "focusable", Kind::Flag},
    {"maximizable", "maximizable", Kind::Flag},
    {"minimizable", "minimizable", Kind::Flag},
    {"closable", "closable", Kind::Flag},
    {"dragDropEnabled", "drag_drop_enabled", Kind::Flag},
    {"fullscreen", "fullscreen", Kind::Flag},
    {"maximized", "maximized", Kind::Flag},
    {"skipTaskbar", "skip_taskbar", Kind::Flag},
    {"visibleOnAllWorkspaces", "visible_on_all_workspaces", Kind::Flag},
};

fw::Result<std::string> text_at(const json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return fw::make_error(where + "\"" + key + "\" must be a text");
    return it->get<std::string>();
}

fw::Result<std::string> window_source(const json& window, std::size_t index) {
    const std::string where = "window " + std::to_string(index) + ": ";
    if (!window.is_object()) return fw::make_error(where + "must be an object");
    std::string out = "    {\n        fw::WindowConfig w;\n";
    for (const auto& [name, value] : window.items()) {
        const WindowKey* key = nullptr;
        for (const WindowKey& candidate : kWindowKeys) {
            if (name == candidate.json_name) key = &candidate;
        }
        if (!key) return fw::make_error(where + "unsupported setting \"" + name + "\"");
        std::string literal;
        switch (key->kind) {
        case Kind::Text:
            if (!value.is_string()) return fw::make_error(where + "\"" + name + "\" must be a text");
            literal = cpp_literal(value.get<std::string>());
            break;
        case Kind::OptionalNumber:
            if (value.is_null()) continue;  // left out
            [[fallthrough]];
        case Kind::Number:
            if (!value.is_number()) return fw::make_error(where + "\"" + name + "\" must be a number");
            literal = value.dump();  // shortest text that reads back as the same number
            break;
        case Kind::Flag:
            if (!value.is_boolean()) return fw::make_error(where + "\"" + name + "\" must be true or false");
            literal = value.get<bool>() ? "true" : "false";
            break;
        }
        out += "        w." + std::string(key->member) + " = " + literal + ";\n";
    }
    out += "        context.windows.push_back(std::move(w));\n    }\n";
    return out;
}

fw::Result<std::string> version_source(const std::string& version) {
    // major.minor.patch only: the context's version record has no pre-release or build part.
    static const std::regex pattern(R"((0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*))");
    std::smatch parts;
    if (!std::regex_match(version, parts, pattern)) {
        return fw::make_error("\"version\" must be a semantic version major.minor.patch, not \"" + version + "\"");
    }
    return "{" + parts[1].str() + "u, " + parts[2].str() + "u, " + parts[3].str() + "u}";
}

struct Image {
    int width = 0, height = 0;
    std::string rgba;
};

// The project's own icon files, read at build time.
fw::Result<Image> decode_rgba(const std::string& file) {
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), &spng_ctx_free);
    if (!ctx) return fw::make_error("out of memory");
    spng_ihdr ihdr{};
    std::size_t size = 0;
    int ret = spng_set_png_buffer(ctx.get(), file.data(), file.size());
    if (!ret) ret = spng_get_ihdr(ctx.get(), &ihdr);
    if (!ret) ret = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
    Image image;
    if (!ret) {
        image.rgba.resize(size);
        ret = spng_decode_image(ctx.get(), image.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    }
    if (ret) return fw::make_error(spng_strerror(ret));
    image.width = static_cast<int>(ihdr.width);
    image.height = static_cast<int>(ihdr.height);
    return image;
}

fw::Result<Image> smallest_icon(const json& bundle, const fs::path& manifest_dir) {
    const json icons = bundle.is_object() ? bundle.value("icon", json::array()) : json::array();
    std::optional<Image> smallest;
    for (const json& icon : icons) {
        if (!icon.is_string()) return fw::make_error("bundle icons must be file names");
        const fs::path file = manifest_dir / icon.get<std::string>();
        if (file.extension() != ".png") continue;  // other formats serve packaging only
        auto bytes = read_file(file);
        if (!bytes) return std::move(bytes).take_error();
        auto image = decode_rgba(*bytes);
        if (!image) return fw::make_error(file.string() + ": not a readable PNG: " + image.error());
        if (smallest && smallest->width * smallest->height <= image->width * image->height) continue;
        smallest = std::move(*image);
    }
    if (!smallest) return fw::make_error("the bundle icon list names no PNG icon for the windows");
    return *smallest;
}

}  // namespace

fw::Result<std::string> manifest_source(const json& manifest, const fs::path& manifest_dir,
                                        const std::vector<GrantRow>& grants) {
    if (!manifest.is_object()) return fw::make_error("the manifest must be an object");
    auto product = text_at(manifest, "productName", "");
    auto version = text_at(manifest, "version", "");
    auto identifier = text_at(manifest, "identifier", "");
    if (!product) return std::move(product).take_error();
    if (!version) return std::move(version).take_error();
    if (!identifier) return std::move(identifier).take_error();
    auto semver = version_source(*version);
    if (!semver) return std::move(semver).take_error();

    const json package = manifest.value("package", json::object());
    auto package_name = text_at(package, "name", "package: ");
    auto package_id = text_at(package, "packageName", "package: ");
    auto authors = text_at(package, "authors", "package: ");
    auto description = text_at(package, "description", "package: ");
    for (auto* field : {&package_name, &package_id, &authors, &description}) {
        if (!*field) return fw::make_error(field->error());
    }

    std::string dev_url = "std::nullopt";
    if (auto build = manifest.value("build", json::object()); build.contains("devUrl")) {
        auto url = text_at(build, "devUrl", "build: ");
        if (!url) return std::move(url).take_error();
        static const std::regex absolute(R"([A-Za-z][A-Za-z0-9+.-]*://[^/?#\s]+([/?#]\S*)?)");
        if (!std::regex_match(*url, absolute)) return fw::make_error("build: \"devUrl\" must be an absolute address");
        dev_url = cpp_literal(*url);
    }

    const json app = manifest.value("app", json::object());
    const json windows = app.value("windows", json::array());
    if (!windows.is_array() || windows.empty()) return fw::make_error("app: \"windows\" must list the windows");
    std::string window_code;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        auto code = window_source(windows[i], i);
        if (!code) return std::move(code).take_error();
        window_code += *code;
    }

    const json security = app.value("security", json::object());
    std::string csp = "std::nullopt";
    if (auto it = security.find("csp"); it != security.end() && !it->is_null()) {
        if (!it->is_string()) return fw::make_error("security: \"csp\" must be a text or null");
        csp = cpp_literal(it->get<std::string>());
    }
    std::string flags;
    for (auto [json_name, member] : {std::pair{"freezePrototype", "freeze_prototype"},
                                     std::pair{"assetProtocol", "asset_protocol"},
                                     std::pair{"isolation", "isolation"}}) {
        const json value = security.value(json_name, json(false));
        if (!value.is_boolean()) return fw::make_error(std::string("security: \"") + json_name + "\" must be true or false");
        flags += std::string("    context.security.") + member + " = " + (value.get<bool>() ? "true" : "false") + ";\n";
    }

    auto icon = smallest_icon(manifest.value("bundle", json::object()), manifest_dir);
    if (!icon) return std::move(icon).take_error();

    std::string grant_rows;
    for (const GrantRow& row : grants) {
        grant_rows += "    {" + cpp_literal(row.key) + ", " + cpp_literal(row.window) + ", " +
                      (row.local_only ? "true" : "false") + "},\n";
    }

    return "// Generated by tiklon_gen_manifest from app-manifest.json and the capability files; do not edit.\n"
           "#include \"manifest/manifest_data.h\"\n\n"
           "namespace tiklon::manifest {\n"
           "namespace {\n\n"
           "constexpr unsigned char kWindowIcon[" + std::to_string(icon->rgba.size() + 1) + "] =\n" +
           cpp_literal(icon->rgba, 100) + ";\n\n" +
           (grant_rows.empty() ? "constexpr std::span<const GrantRow> kGrants;\n"
                               : "constexpr GrantRow kGrants[] = {\n" + grant_rows + "};\n") +
           "\n}  // namespace\n\n"
           "void fill_manifest(fw::Context& context) {\n"
           "    context.identity = {" + cpp_literal(*product) + ", " + cpp_literal(*version) + ", " +
           cpp_literal(*identifier) + "};\n"
           "    context.package.name = " + cpp_literal(*package_name) + ";\n"
           "    context.package.version = " + *semver + ";\n"
           "    context.package.authors = " + cpp_literal(*authors) + ";\n"
           "    context.package.description = " + cpp_literal(*description) + ";\n"
           "    context.package.package_name = " + cpp_literal(*package_id) + ";\n" +
           window_code +
           "    context.security.content_security_policy = " + csp + ";\n" + flags +
           "    context.dev_url = " + dev_url + ";\n"
           "    context.icon = {" + std::to_string(icon->width) + "u, " + std::to_string(icon->height) +
           "u, {kWindowIcon, " + std::to_string(icon->rgba.size()) + "}};\n"
           "}\n\n"
           "std::span<const GrantRow> grants() { return kGrants; }\n\n"
           "}  // namespace tiklon::manifest\n";
}

}  // namespace tiklon::tools::codegen
