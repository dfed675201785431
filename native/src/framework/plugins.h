// The framework's own plugins and what the builder collects before the application is built.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/builder.h"
#include "framework/fs_scope.h"

namespace fw {

struct DialogPlugin final : Plugin {
    std::string_view name() const override { return "dialog"; }
};

struct FsPlugin final : Plugin {
    std::string_view name() const override { return "fs"; }
};

struct SingleInstancePlugin final : Plugin {
    explicit SingleInstancePlugin(SecondInstanceCallback cb) : callback(std::move(cb)) {}
    std::string_view name() const override { return "single-instance"; }
    SecondInstanceCallback callback;
};

struct Builder::Parts {
    std::vector<std::unique_ptr<Plugin>> plugins;
    ManagedStates states;
    SetupHook setup;
    CommandHandler handler;

    template <class T>
    T* find_plugin() const {
        for (const auto& p : plugins) {
            if (auto* found = dynamic_cast<T*>(p.get())) return found;
        }
        return nullptr;
    }
};

// What the page may ask of the save dialog.
struct SaveDialogOptions {
    struct Filter {
        std::string name;
        std::vector<std::string> extensions;
    };
    std::optional<std::string> default_path;
    std::optional<std::string> title;
    std::vector<Filter> filters;
};

// Reads {"options": {defaultPath, title, filters: [{name, extensions}]}}; the error is the text.
Result<SaveDialogOptions> read_save_options(const CommandCall& call);

// "plugin:fs|write_file": a raw-bytes body with the URI-encoded "path" header; answers null.
void write_file_command(CommandCall& call, const FsScope& scope);

}  // namespace fw
