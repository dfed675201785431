// Assembling the application: plugins, managed state, the setup hook and the command handler.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app.h"
#include "framework/command.h"
#include "framework/context.h"
#include "framework/result.h"

namespace fw {

class Plugin {
public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const = 0;  // registration name: "dialog", "fs", "single-instance"
};

// Called on the UI thread with the second start's arguments (program path first) and its
// working directory.
using SecondInstanceCallback =
    std::function<void(const AppRef& app, std::vector<std::string> args, std::string cwd)>;

std::unique_ptr<Plugin> dialog_plugin();
std::unique_ptr<Plugin> fs_plugin();
std::unique_ptr<Plugin> single_instance_plugin(SecondInstanceCallback on_second_instance);

// Runs once on the UI thread after both manifest windows exist.
using SetupHook = std::function<Result<void>(const AppRef& app)>;

class App {
public:
    virtual ~App() = default;
    // Runs the event loop on the calling thread; the process ends from inside it.
    [[noreturn]] virtual void run() = 0;
};

class Builder {
public:
    Builder();
    ~Builder();
    Builder(Builder&&) noexcept;
    Builder& operator=(Builder&&) noexcept;

    Builder& plugin(std::unique_ptr<Plugin> plugin);
    template <class T>
    Builder& manage(std::shared_ptr<T> value) {
        states().manage(std::move(value));
        return *this;
    }
    Builder& setup(SetupHook hook);
    Builder& invoke_handler(CommandHandler handler);

    // Sets up the plugins (a second start ends the process here, exit code 0) and prepares the
    // windows of the context; they are created when run() starts the loop.
    Result<std::unique_ptr<App>> build(Context context);

    struct Parts;

private:
    ManagedStates& states();
    std::unique_ptr<Parts> parts_;
};

}  // namespace fw
