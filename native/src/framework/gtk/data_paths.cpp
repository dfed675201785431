// The application's data and resource folders.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "framework/gtk/host.h"

namespace fw::gtk {

Result<std::filesystem::path> Host::app_data_dir() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value counts as unset, as the XDG base directory rules ask.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || *home != '/') {
            // Without an absolute HOME the user database decides, looked up by the effective user.
            const passwd* pw = getpwuid(geteuid());
            home = pw ? pw->pw_dir : nullptr;
        }
        if (!home || *home != '/') return make_error("cannot find the home folder");
        base = std::filesystem::path(home) / ".local" / "share";
    }
    // With XDG_DATA_HOME unset and HOME=/home/u, the base is /home/u/.local/share; the folder is
    // named here, not created.
    return base / context_.identity.identifier;
}

Result<std::filesystem::path> Host::resource_dir() {
    std::error_code ec;
    // The link leads to the real binary, even when the program was started through a symlink.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return make_error("cannot find the running executable: " + ec.message());
    return exe.parent_path();
}

}  // namespace fw::gtk
