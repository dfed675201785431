// The running application as commands and hooks reach it.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "framework/result.h"
#include "framework/window.h"

namespace fw {

using Json = nlohmann::json;

// One value per type, registered before the application is built.
class ManagedStates {
public:
    // A second value of the same type is a programming error: it aborts.
    template <class T>
    void manage(std::shared_ptr<T> value) {
        std::lock_guard lock(mutex_);
        auto [it, inserted] = values_.emplace(std::type_index(typeid(T)), std::move(value));
        if (!inserted) abort_duplicate(typeid(T).name());
    }

    template <class T>
    std::shared_ptr<T> get() const {
        std::lock_guard lock(mutex_);
        auto it = values_.find(std::type_index(typeid(T)));
        if (it == values_.end()) return nullptr;
        return std::any_cast<std::shared_ptr<T>>(it->second);
    }

private:
    [[noreturn]] static void abort_duplicate(const char* type_name);

    mutable std::mutex mutex_;
    std::unordered_map<std::type_index, std::any> values_;
};

class AppHandle {
public:
    virtual ~AppHandle() = default;

    // The window with this label, or null.
    virtual WindowRef find_window(std::string_view label) = 0;

    // On the UI thread the operation is carried out before this returns, except Close, which is
    // always queued on the event loop. From any other thread it is queued (in order per sender)
    // and not waited for, except IsMaximized, whose reply the sender waits for. Fails only once the
    // event loop has ended, or when the window is gone.
    virtual Result<WindowOpReply> send_window_op(const WindowRef& window, WindowOp op) = 0;

    // Delivers an event to every listener of every window and to native listeners; any thread.
    virtual Result<void> emit(std::string_view event, const Json& payload) = 0;

    // A native listener of `event` for the rest of the run, called on the emitting thread; answers its id (0: none taken).
    virtual std::uint64_t listen(std::string event, std::function<void(const Json& payload)> listener) {
        (void)event;
        (void)listener;
        return 0;
    }

    // $XDG_DATA_HOME (else ~/.local/share) joined with the application identifier.
    virtual Result<std::filesystem::path> app_data_dir() = 0;
    // The running executable's folder.
    virtual Result<std::filesystem::path> resource_dir() = 0;

    virtual ManagedStates& managed_states() = 0;
};

using AppRef = std::shared_ptr<AppHandle>;

template <class T>
std::shared_ptr<T> get_managed_state(AppHandle& app) {
    return app.managed_states().get<T>();
}

}  // namespace fw
