/*
 * These tests check what reaches the browser opener and which error text comes back, with a
 * recording fake in place of a real browser. Plain URLs are expected to pass through untouched,
 * while resource files must exist, lie inside the resource folder and arrive as escaped file URLs.
 * The fixture builds a real folder tree with symbolic links, since the containment rule depends on
 * how the file system resolves a path. Refused names must leave the fake's record empty.
 */
#include "window/url_opening.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <vector>

#include "support/temp_dir.h"

namespace tiklon::window {
namespace {

// Records what it was asked to open and answers a set failure, if any.
class FakeOpener final : public BrowserOpener {
public:
    fw::Result<void> open(std::string_view text) override {
        // Recorded before the failure is answered, so an empty list proves that the opener was not
        // called at all.
        opened.emplace_back(text);
        if (failure) return fw::make_error(*failure);
        return fw::ok();
    }
    std::vector<std::string> opened;
    std::optional<std::string> failure;
};

TEST(UrlOpening, PassesTheTextOnUnchanged) {
    // The odd entries, such as the leading blank, the drive path and the empty text, show that
    // neither function trims, checks or rewrites its input.
    for (const std::string url : {"https://x", " https://example.com/a b ", "mailto:someone@example.com", "C:\\x", ""}) {
        FakeOpener opener;
        EXPECT_TRUE(open_url(opener, url).ok());
        EXPECT_TRUE(open_website_url(opener, url).ok());
        EXPECT_EQ(opener.opened, (std::vector<std::string>{url, url}));
    }
}

TEST(UrlOpening, OpenerFailures) {
    FakeOpener opener;
    opener.failure = "failed to get default browser";
    EXPECT_EQ(open_url(opener, "https://x").error(), "failed to get default browser");
    // The website variant puts its own prefix before the opener's error; the plain one hands the
    // error on as it is.
    EXPECT_EQ(open_website_url(opener, "https://x").error(), "Failed to open URL: failed to get default browser");
}

// The temporary stream closes at the end of the statement, so the file is complete on return. The
// parent folder must already exist, as the stream does not create it.
void touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

class UrlOpeningResourceFile : public ::testing::Test {
protected:
    void SetUp() override {
        // top/res is the resource folder; top/other.txt lies outside, top/res-sibling beside it.
        // res/deep links to res/a/b/c, so "deep/../.." is res/a through the link, top by its text.
        std::filesystem::create_directories(res() / "sub");
        std::filesystem::create_directories(res() / "a" / "b" / "c");
        std::filesystem::create_directories(res() / "a" / "etc");
        std::filesystem::create_directories(top() / "etc");
        touch(res() / "a" / "b" / "c" / "x.txt");
        // Both readings of "deep/../../etc/secret" need a real file, here and under top/etc.
        // Otherwise the refusal could come from a missing file instead of from the containment
        // check.
        touch(res() / "a" / "etc" / "secret");
        touch(top() / "etc" / "secret");
        std::filesystem::create_directory_symlink(res() / "a" / "b" / "c", res() / "deep");
        std::filesystem::create_directories(top() / "res-sibling");
        touch(res() / "file.txt");
        touch(res() / "a b#c?d%e.txt");
        touch(top() / "other.txt");
        touch(top() / "res-sibling" / "x.txt");
        std::filesystem::create_symlink(top() / "other.txt", res() / "link.txt");
    }
    std::filesystem::path top() const { return dir_.path(); }
    std::filesystem::path res() const { return dir_.path() / "res"; }

    fw::Result<void> open(std::string_view filename) { return open_resource_file(opener_, res(), filename); }

    testbed::TempDir dir_;
    FakeOpener opener_;
};

TEST_F(UrlOpeningResourceFile, OpensFilesInsideTheFolderAsEscapedFileUrls) {
    // The folder's path goes in unescaped, so the comparison relies on a temporary path without
    // characters that need escaping.
    const std::string base = "file://" + res().string();
    struct Case {
        std::string filename, url;
    };
    // The URL keeps the path as it was asked for, not its resolved form: "sub/.." and "deep"
    // remain in it. An absolute name works too, because joining an absolute path to a folder
    // yields the absolute path alone.
    const Case cases[] = {
        {"file.txt", base + "/file.txt"},
        {"sub/../file.txt", base + "/sub/../file.txt"},  // the detour stays as written
        {"", base + "/"},                                // the folder itself
        {"a b#c?d%e.txt", base + "/a%20b%23c%3Fd%25e.txt"},
        {(res() / "file.txt").string(), base + "/file.txt"},
        {"deep/x.txt", base + "/deep/x.txt"},  // a link that stays inside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filename);
        // All cases share one opener, so the URLs of earlier cases must go before the exact
        // comparison.
        opener_.opened.clear();
        auto opened = open(c.filename);
        ASSERT_TRUE(opened.ok()) << opened.error();
        EXPECT_EQ(opener_.opened, std::vector<std::string>{c.url});
    }
}

TEST_F(UrlOpeningResourceFile, RefusesWhatLiesOutsideOrIsMissing) {
    struct Case {
        std::string filename, error;
    };
    const std::string outside = (top() / "other.txt").string();
    const std::string absent = (top() / "absent.txt").string();
    // Two errors are told apart: "not found" for a path that does not resolve, "invalid" for one
    // that resolves but is not accepted. "res-sibling" begins with the folder's own name, so a
    // bare text prefix test would wrongly let it in. link.txt lies inside by name, but its target
    // is outside. The last name is 8 characters, a NUL and "x", 10 in all; cut at the NUL it would
    // name the existing file.txt.
    const Case cases[] = {
        {"missing.txt", "Resource file not found: missing.txt"},
        {"../other.txt", "Invalid resource file path: ../other.txt"},
        {"../absent.txt", "Resource file not found: ../absent.txt"},  // canonical form first
        {outside, "Invalid resource file path: " + outside},
        {absent, "Resource file not found: " + absent},
        {"../res-sibling/x.txt", "Invalid resource file path: ../res-sibling/x.txt"},
        {"link.txt", "Invalid resource file path: link.txt"},
        {"C:\\x", "Resource file not found: C:\\x"},
        {"deep/../../etc/secret", "Invalid resource file path: deep/../../etc/secret"},
        {std::string("file.txt\0x", 10), "Resource file not found: " + std::string("file.txt\0x", 10)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(open(c.filename).error(), c.error) << c.filename;
    }
    EXPECT_TRUE(opener_.opened.empty());
}

TEST_F(UrlOpeningResourceFile, FolderAndOpenerFailures) {
    EXPECT_EQ(open_resource_file(opener_, fw::make_error("unknown path"), "file.txt").error(),
              "Failed to get resource directory: unknown path");
    // A missing folder is reported as such, before the file name matters.
    EXPECT_EQ(open_resource_file(opener_, top() / "gone", "file.txt").error(),
              "Failed to resolve resource directory: No such file or directory");
    EXPECT_TRUE(opener_.opened.empty());
    // The same system text as above now comes from the opener, and only the prefix shows which
    // stage failed.
    opener_.failure = "No such file or directory";
    EXPECT_EQ(open("file.txt").error(), "Failed to open file: No such file or directory");
}

}  // namespace
}  // namespace tiklon::window
