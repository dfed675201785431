// The real opener against a desktop of the test's own: a fake browser registered as the default
// "http" handler in temporary XDG folders. Each case runs in a child process, so that GIO reads
// that desktop afresh and nothing of the machine's own (a real browser) can start.
#include "platform/gio/browser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/temp_dir.h"

namespace tiklon::platform::gio {
namespace {

void write_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class BrowserGio : public ::testing::Test {
protected:
    std::filesystem::path top() const { return dir_.path(); }
    std::filesystem::path report() const { return top() / "report"; }

    // A browser that writes down its arguments and where its standard streams lead.
    void install_browser() {
        const auto script = top() / "browser.sh";
        const auto out = report().string();
        write_file(script, "#!/bin/sh\nstreams=\"$(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) "
                           "$(readlink /proc/$$/fd/2)\"\n{ echo \"$#\"; printf '%s\\n' \"$1\" \"$streams\"; } > '" +
                               out + ".part' && mv '" + out + ".part' '" + out + "'\n");
        ::chmod(script.c_str(), 0755);
        write_file(top() / "data" / "applications" / "fake-browser.desktop",
                   "[Desktop Entry]\nType=Application\nName=Fake Browser\nExec=" + script.string() +
                       " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
        write_file(top() / "config" / "mimeapps.list",
                   "[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\n");
    }

    // open_in_default_browser(text) in a child with this test's desktop; answers "ok" or the error.
    std::string open_in_child(const std::string& text) {
        int fds[2];
        if (pipe(fds) != 0) return "pipe failed";
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            setenv("XDG_DATA_HOME", (top() / "data").c_str(), 1);
            setenv("XDG_DATA_DIRS", (top() / "none").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (top() / "config").c_str(), 1);
            setenv("XDG_CONFIG_DIRS", (top() / "none").c_str(), 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
            unsetenv("XDG_CURRENT_DESKTOP");
            if (chdir(top().c_str()) != 0) _exit(3);
            auto opened = open_in_default_browser(text);
            const std::string answer = opened ? "ok" : opened.error();
            if (write(fds[1], answer.data(), answer.size()) < 0) _exit(4);
            _exit(0);
        }
        close(fds[1]);
        std::string answer;
        char buffer[256];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        return answer;
    }

    // The browser's report, once it has written one.
    std::string wait_for_report() {
        for (int i = 0; i < 600 && !std::filesystem::exists(report()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return read_file(report());
    }

    testbed::TempDir dir_;
};

TEST_F(BrowserGio, BrowserGetsTheTextAsItsOneArgumentWithQuietStreams) {
    install_browser();
    const std::string url = "https://example.com/a b?q='x';echo hi#frag";
    ASSERT_EQ(open_in_child(url), "ok");
    EXPECT_EQ(wait_for_report(), "1\n" + url + "\n/dev/null /dev/null /dev/null\n");
}

TEST_F(BrowserGio, TextThatIsNoUrlNeverReachesTheBrowserAsAnOption) {
    install_browser();
    ASSERT_EQ(open_in_child("--new-window x"), "ok");
    // It went as a file URL, which GIO hands over as the absolute path.
    EXPECT_EQ(wait_for_report(), "1\n" + top().string() + "/--new-window x\n/dev/null /dev/null /dev/null\n");
}

TEST_F(BrowserGio, NoRegisteredBrowser) {
    EXPECT_EQ(open_in_child("https://x"), "failed to get default browser");
}

TEST(BrowserTarget, UrlsStayPathsBecomeFileUrls) {
    testbed::TempDir dir;
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const std::string here = "file://" + dir.path().string();
    struct Case {
        std::string text, target;
    };
    const Case cases[] = {
        {"https://x", "https://x"},
        {"https://x/?q=50%off", "https://x/?q=50%off"},  // a stray "%" does not make it a path
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"javascript:alert(1)", "javascript:alert(1)"},  // the scheme is not checked
        {"C:\\x", here + "/C:%5Cx"},                      // one letter is a drive, not a scheme
        {"docs/a b.html", here + "/docs/a%20b.html"},
        {"/tmp/x#1", "file:///tmp/x%231"},
        {"-rf", here + "/-rf"},
    };
    for (const auto& c : cases) {
        auto target = browser_target(c.text);
        ASSERT_TRUE(target.ok()) << c.text;
        EXPECT_EQ(*target, c.target);
    }
    for (const std::string& bad : {std::string(), std::string("a\0b", 3)}) {
        EXPECT_EQ(browser_target(bad).error(), "failed to convert path to url");
    }
    std::filesystem::current_path(cwd);
}

}  // namespace
}  // namespace tiklon::platform::gio
