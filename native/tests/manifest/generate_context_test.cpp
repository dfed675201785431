#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "manifest/generate_context.h"
#include "manifest/manifest_data.h"

namespace {

const fw::Context& context() {
    static const fw::Context built = tiklon::manifest::generate_context();
    return built;
}

TEST(GenerateContext, IdentityAndPackage) {
    EXPECT_EQ(context().identity.product_name, "Tiklon");
    EXPECT_EQ(context().identity.version, "1.1.0");
    EXPECT_EQ(context().identity.identifier, "com.vemra.tiklon");
    const fw::PackageInfo& package = context().package;
    EXPECT_EQ(package.name, "Tiklon");
    EXPECT_EQ(package.package_name, "tiklon");
    EXPECT_EQ(package.authors, "vemra");
    EXPECT_EQ(package.description,
              "Tiklon - Professional label design and printing software for Windows and macOS Desktop.");
    EXPECT_EQ(std::tuple(package.version.major, package.version.minor, package.version.patch), std::tuple(1u, 1u, 0u));
}

TEST(GenerateContext, DeclaresMainThenSplashWithEveryWindowSetting) {
    ASSERT_EQ(context().windows.size(), 2u);
    const fw::WindowConfig& main = context().windows[0];
    const fw::WindowConfig& splash = context().windows[1];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(splash.label, "splashscreen");
    EXPECT_EQ(main.url, "index.html");
    EXPECT_EQ(splash.url, "/splashscreen.html");

    const struct {
        const char* setting;
        bool main, splash;
        bool (*get)(const fw::WindowConfig&);
    } flags[] = {
        {"center", true, true, [](const fw::WindowConfig& w) { return w.center; }},
        {"resizable", true, false, [](const fw::WindowConfig& w) { return w.resizable; }},
        {"transparent", true, false, [](const fw::WindowConfig& w) { return w.transparent; }},
        {"visible", false, true, [](const fw::WindowConfig& w) { return w.visible; }},
        {"decorations", true, false, [](const fw::WindowConfig& w) { return w.decorations; }},
        {"alwaysOnTop", false, true, [](const fw::WindowConfig& w) { return w.always_on_top; }},
        {"create", true, true, [](const fw::WindowConfig& w) { return w.create; }},
        {"focus", true, true, [](const fw::WindowConfig& w) { return w.focus; }},
        {"focusable", true, true, [](const fw::WindowConfig& w) { return w.focusable; }},
        {"maximizable", true, true, [](const fw::WindowConfig& w) { return w.maximizable; }},
        {"minimizable", true, true, [](const fw::WindowConfig& w) { return w.minimizable; }},
        {"closable", true, true, [](const fw::WindowConfig& w) { return w.closable; }},
        {"dragDropEnabled", true, true, [](const fw::WindowConfig& w) { return w.drag_drop_enabled; }},
        {"fullscreen", false, false, [](const fw::WindowConfig& w) { return w.fullscreen; }},
        {"maximized", false, false, [](const fw::WindowConfig& w) { return w.maximized; }},
        {"skipTaskbar", false, false, [](const fw::WindowConfig& w) { return w.skip_taskbar; }},
        {"alwaysOnBottom", false, false, [](const fw::WindowConfig& w) { return w.always_on_bottom; }},
        {"visibleOnAllWorkspaces", false, false, [](const fw::WindowConfig& w) { return w.visible_on_all_workspaces; }},
    };
    for (const auto& flag : flags) {
        EXPECT_EQ(flag.get(main), flag.main) << "main " << flag.setting;
        EXPECT_EQ(flag.get(splash), flag.splash) << "splashscreen " << flag.setting;
    }

    const struct {
        const char* setting;
        std::optional<double> main, splash;
        std::optional<double> (*get)(const fw::WindowConfig&);
    } sizes[] = {
        {"width", 1200, 540, [](const fw::WindowConfig& w) { return std::optional(w.width); }},
        {"height", 800, 360, [](const fw::WindowConfig& w) { return std::optional(w.height); }},
        {"minWidth", 1200, std::nullopt, [](const fw::WindowConfig& w) { return w.min_width; }},
        {"minHeight", 800, std::nullopt, [](const fw::WindowConfig& w) { return w.min_height; }},
        {"maxWidth", std::nullopt, std::nullopt, [](const fw::WindowConfig& w) { return w.max_width; }},
        {"maxHeight", std::nullopt, std::nullopt, [](const fw::WindowConfig& w) { return w.max_height; }},
        {"x", std::nullopt, std::nullopt, [](const fw::WindowConfig& w) { return w.x; }},
        {"y", std::nullopt, std::nullopt, [](const fw::WindowConfig& w) { return w.y; }},
    };
    for (const auto& size : sizes) {
        EXPECT_EQ(size.get(main), size.main) << "main " << size.setting;
        EXPECT_EQ(size.get(splash), size.splash) << "splashscreen " << size.setting;
    }
    EXPECT_EQ(main.title, "Tiklon");
    EXPECT_EQ(splash.title, "Tiklon");
}

TEST(GenerateContext, SecuritySettingsAttachNoPolicy) {
    EXPECT_FALSE(context().security.content_security_policy);
    EXPECT_FALSE(context().security.freeze_prototype);
    EXPECT_FALSE(context().security.asset_protocol);
    EXPECT_FALSE(context().security.isolation);
}

TEST(GenerateContext, RefersToTheConstantIconAndAssetsInPlace) {
    EXPECT_EQ(context().icon.width, 16u);
    EXPECT_EQ(context().icon.height, 16u);
    ASSERT_EQ(context().icon.rgba.size(), 1024u);
    // A fresh context points at the same bytes: nothing was copied.
    const fw::Context again = tiklon::manifest::generate_context();
    EXPECT_EQ(again.icon.rgba.data(), context().icon.rgba.data());
    EXPECT_EQ(again.assets, &tiklon::manifest::embedded_assets());
    EXPECT_EQ(context().assets, again.assets);
    // The emblem's corners are transparent, its middle opaque.
    EXPECT_EQ(context().icon.rgba[3], 0);
    EXPECT_EQ(context().icon.rgba[(8 * 16 + 8) * 4 + 3], 255);
}

TEST(GenerateContextCapability, GrantsTheFrontEndsKeysToMainOnlyAndForLocalPagesOnly) {
    const fw::ResolvedCapability& capability = context().capability;
    const struct {
        const char* key;
        bool main;
    } cases[] = {
        {"plugin:window|hide", false},
        {"plugin:window|set_title", false},
        {"plugin:window|set_decorations", false},
        {"plugin:window|show", false},
        {"plugin:fs|remove", false},
        {"plugin:window|is_maximized", true},
        {"plugin:window|maximize", true},
        {"plugin:window|unmaximize", true},
        {"plugin:window|minimize", true},
        {"plugin:window|close", true},
        {"plugin:window|destroy", true},
        {"plugin:window|start_dragging", true},
        {"plugin:window|toggle_maximize", true},
        {"plugin:event|listen", true},
        {"plugin:event|unlisten", true},
        {"plugin:dialog|save", true},
        {"plugin:fs|write_file", true},
        {"plugin:app|version", true},
        {"plugin:Window|close", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(capability.allows(c.key, "main", true), c.main) << c.key;
        EXPECT_FALSE(capability.allows(c.key, "main", false)) << c.key << " from a remote page";
        EXPECT_FALSE(capability.allows(c.key, "splashscreen", true)) << c.key;
    }
}

TEST(GenerateContextCapability, ResolvesTheWholeGrantTableForMainAlone) {
    const auto& grants = context().capability.grants();
    EXPECT_EQ(grants.size(), 102u);
    std::map<std::string, std::size_t> per_area;
    for (const auto& [key, list] : grants) {
        ASSERT_TRUE(key.starts_with("plugin:")) << key;
        ++per_area[key.substr(7, key.find('|') - 7)];
        EXPECT_FALSE(context().capability.allows(key, "splashscreen", true)) << key;
        for (const fw::Grant& grant : list) {
            EXPECT_EQ(grant.window_pattern, "main") << key;
            EXPECT_TRUE(grant.local_only) << key;
        }
    }
    const std::map<std::string, std::size_t> expected{
        {"app", 7},  {"event", 4}, {"image", 5},   {"menu", 22},  {"path", 8}, {"resources", 1},
        {"tray", 11}, {"webview", 4}, {"window", 34}, {"dialog", 1}, {"fs", 5},
    };
    EXPECT_EQ(per_area, expected);
    // Reached by the window area's default set and by its own permission.
    EXPECT_EQ(grants.find("plugin:window|is_maximized")->second.size(), 2u);
}

}  // namespace
