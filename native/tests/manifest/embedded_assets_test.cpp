// The asset table the build embedded from the front end's build output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codegen/assets.h"
#include "framework/context.h"
#include "manifest/manifest_data.h"

namespace {

std::string text_of(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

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
        if (entry.key.ends_with(".js")) {
            expected.push_back(tiklon::tools::codegen::script_hash(text_of(*embedded().get(entry.key))));
        }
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
