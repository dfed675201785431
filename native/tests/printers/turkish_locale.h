// Runs a check under the process's locale and again under a Turkish one, where lower-casing that
// follows the locale turns I into a dotless ı. GTK sets the user's locale, so the printer names
// of a Turkish user are lowered there.
#pragma once

#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace testbed {

// The folder for LOCPATH that holds a Turkish locale when the system has none installed: built
// once per process with localedef, removed when the process ends. Empty when it cannot be built.
inline const std::string& built_turkish_locale_folder() {
    struct Folder {
        std::string path;
        Folder() {
            char pattern[] = "/tmp/tiklon-locale.XXXXXX";
            if (!mkdtemp(pattern)) return;
            path = pattern;
            std::string command = "localedef -i tr_TR -f UTF-8 '" + path + "/tr_TR.UTF-8' >/dev/null 2>&1";
            // localedef also ends non-zero on mere warnings; the files written are what count.
            (void)std::system(command.c_str());
            if (!std::filesystem::exists(path + "/tr_TR.UTF-8/LC_CTYPE")) {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
                path.clear();
            }
        }
        ~Folder() {
            std::error_code ignored;
            if (!path.empty()) std::filesystem::remove_all(path, ignored);
        }
    };
    static Folder folder;
    return folder.path;
}

// tr_TR.UTF-8 for the whole process while it lives: the installed one, or else the built one.
class ScopedTurkishLocale {
public:
    ScopedTurkishLocale() {
        const char* now = std::setlocale(LC_ALL, nullptr);
        saved_locale_ = now ? now : "C";
        if (const char* path = std::getenv("LOCPATH")) saved_locpath_ = path;
        active_ = std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
        if (!active_ && !built_turkish_locale_folder().empty()) {
            setenv("LOCPATH", built_turkish_locale_folder().c_str(), 1);
            active_ = std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
        }
    }
    ~ScopedTurkishLocale() {
        std::setlocale(LC_ALL, saved_locale_.c_str());
        if (saved_locpath_) setenv("LOCPATH", saved_locpath_->c_str(), 1);
        else unsetenv("LOCPATH");
    }
    ScopedTurkishLocale(const ScopedTurkishLocale&) = delete;
    ScopedTurkishLocale& operator=(const ScopedTurkishLocale&) = delete;

    bool active() const { return active_; }

private:
    std::string saved_locale_;
    std::optional<std::string> saved_locpath_;
    bool active_ = false;
};

// `check` under the current locale, then under the Turkish one when it can be had.
inline void in_each_locale(const std::function<void()>& check) {
    check();
    ScopedTurkishLocale turkish;
    if (!turkish.active()) {
        ::testing::Test::RecordProperty("turkish_locale", "unavailable");
        return;
    }
    SCOPED_TRACE("under tr_TR.UTF-8");
    check();
}

}  // namespace testbed
