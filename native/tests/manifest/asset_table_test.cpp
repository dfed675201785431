#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "codegen/assets.h"
#include "framework/context.h"
#include "manifest/manifest_data.h"

namespace {

std::string text_of(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A small table built the way the build builds the real one, plus two damaged entries.
class FixtureTable : public ::testing::Test {
protected:
    void SetUp() override {
        const std::pair<const char*, const char*> files[] = {
            {"/index.html", "<div id=\"root\"></div>"},
            {"/splashscreen.html", "<title>splash</title>"},
            {"/docs/index.html", "docs"},
            {"/assets/app.js", "app()"},
            {"/assets/my app.js", "spaced()"},
            {"/empty.txt", ""},
            {"/broken.js", "broken()"},
            {"/short.txt", "twelve bytes"},
        };
        for (const auto& [key, bytes] : files) {
            keys_.push_back(key);
            streams_.push_back(tiklon::tools::codegen::brotli_compress(bytes, 5).value());
            sizes_.push_back(std::string_view(bytes).size());
        }
        streams_[6].resize(streams_[6].size() / 2);  // a cut stream does not decode
        sizes_[7] = 5;                               // decodes to more than recorded
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            entries_.push_back(
                {keys_[i], {reinterpret_cast<const std::uint8_t*>(streams_[i].data()), streams_[i].size()}, sizes_[i]});
        }
        table_ = fw::AssetTable(entries_, {});
    }

    std::vector<std::string> keys_, streams_;
    std::vector<std::size_t> sizes_;
    std::vector<fw::AssetEntry> entries_;
    fw::AssetTable table_;
};

TEST_F(FixtureTable, ResolvesPagesWithTheServingFallbacks) {
    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {"", "/index.html"},
        {"/", "/index.html"},
        {"/favicon.ico", "/index.html"},
        {"/splashscreen", "/splashscreen.html"},
        {"/splashscreen.html", "/splashscreen.html"},
        {"/Splashscreen.html", "/index.html"},  // keys match case exactly
        {"/docs", "/docs/index.html"},
        {"/docs/", "/docs/index.html"},
        {"/assets/app.js?v=2#top", "/assets/app.js"},
        {"/assets/my%20app.js", "/assets/my app.js"},
        {"/assets/app.js%zz", "/index.html"},
        {"/broken.js", "/index.html"},  // a stream that does not decode falls back too
    };
    for (const auto& c : cases) {
        auto page = table_.resolve_page(c.path);
        ASSERT_TRUE(page) << c.path;
        EXPECT_EQ(page->key, c.key) << c.path;
        EXPECT_EQ(page->bytes, table_.get(c.key).value()) << c.path;
    }
}

TEST_F(FixtureTable, GetAnswersExactKeysOnlyAndNothingForDamagedEntries) {
    EXPECT_EQ(text_of(table_.get("/index.html").value()), "<div id=\"root\"></div>");
    EXPECT_EQ(table_.get("/empty.txt").value().size(), 0u);
    for (const char* key : {"/INDEX.HTML", "index.html", "/index.html/", "/broken.js", "/short.txt", ""}) {
        EXPECT_FALSE(table_.get(key)) << key;
    }
    EXPECT_NE(table_.find("/broken.js"), nullptr);
    EXPECT_EQ(table_.find("/missing"), nullptr);
}

TEST(AssetTable, WithoutAStartPageNothingResolves) {
    fw::AssetTable empty;
    EXPECT_FALSE(empty.resolve_page("/"));
    EXPECT_FALSE(empty.resolve_page("/splashscreen"));
}

TEST(ScriptHash, IsOverTheTextWithLineEndsMadeLf) {
    // SHA-256 of "abc", a published test vector.
    EXPECT_EQ(tiklon::tools::codegen::script_hash("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
    const std::string lf = tiklon::tools::codegen::script_hash("a\nb\nc\n\n");
    EXPECT_EQ(tiklon::tools::codegen::script_hash("a\r\nb\rc\r\n\r"), lf);
    EXPECT_NE(tiklon::tools::codegen::script_hash("a\nb\nc\n"), lf);
    EXPECT_EQ(lf.size(), 53u);
}

// The table the build embedded from the front end's build output.
const fw::AssetTable& embedded() { return tiklon::manifest::embedded_assets(); }

TEST(EmbeddedAssets, EveryEntryDecodesToItsRecordedSizeAndKeysAreSortedPaths) {
    ASSERT_FALSE(embedded().entries().empty());
    std::string previous;
    for (const fw::AssetEntry& entry : embedded().entries()) {
        EXPECT_TRUE(entry.key.starts_with('/')) << entry.key;
        EXPECT_EQ(entry.key.find('\\'), std::string_view::npos) << entry.key;
        EXPECT_FALSE(entry.key.find("/.") != std::string_view::npos) << entry.key;  // no hidden files
        EXPECT_LT(previous, entry.key);
        previous = entry.key;
        auto bytes = embedded().get(entry.key);
        ASSERT_TRUE(bytes) << entry.key;
        EXPECT_EQ(bytes->size(), entry.decoded_size) << entry.key;
    }
}

TEST(EmbeddedAssets, ServesThePageShellAndTheSplashPage) {
    ASSERT_EQ(embedded().find("/favicon.ico"), nullptr);
    for (const char* path : {"/", "", "/favicon.ico"}) {
        auto page = embedded().resolve_page(path);
        ASSERT_TRUE(page) << path;
        EXPECT_EQ(page->key, "/index.html") << path;
        EXPECT_NE(text_of(page->bytes).find("id=\"root\""), std::string::npos) << path;
    }
    auto splash = embedded().resolve_page("/splashscreen");
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->key, "/splashscreen.html");
    const std::string html = text_of(splash->bytes);
    EXPECT_NE(html.find("<title>Tiklon</title>"), std::string::npos);
    EXPECT_NE(html.find("Loading..."), std::string::npos);
}

TEST(EmbeddedAssets, HashesEveryScriptOverItsDecodedBytesInKeyOrder) {
    std::vector<std::string> expected;
    for (const fw::AssetEntry& entry : embedded().entries()) {
        if (entry.key.ends_with(".js")) expected.push_back(tiklon::tools::codegen::script_hash(text_of(*embedded().get(entry.key))));
    }
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> actual(embedded().script_hashes().begin(), embedded().script_hashes().end());
    EXPECT_EQ(actual, expected);
}

TEST(EmbeddedAssets, CarriesTheEmblemAsRgbaPngs) {
    const struct {
        const char* key;
        std::uint32_t size;
    } cases[] = {{"/logo.png", 192}, {"/icon.png", 32}};
    for (const auto& c : cases) {
        auto png = embedded().get(c.key);
        ASSERT_TRUE(png) << c.key;
        ASSERT_GT(png->size(), 26u);
        EXPECT_EQ(text_of(std::vector<std::uint8_t>(png->begin() + 1, png->begin() + 4)), "PNG") << c.key;
        auto be32 = [&](std::size_t at) {
            return std::uint32_t((*png)[at]) << 24 | std::uint32_t((*png)[at + 1]) << 16 |
                   std::uint32_t((*png)[at + 2]) << 8 | (*png)[at + 3];
        };
        EXPECT_EQ(be32(16), c.size) << c.key;  // IHDR width
        EXPECT_EQ(be32(20), c.size) << c.key;  // IHDR height
        EXPECT_EQ((*png)[24], 8) << c.key;     // bit depth
        EXPECT_EQ((*png)[25], 6) << c.key;     // colour type RGBA
    }
}

}  // namespace
