// The embedded asset table: page look-up with its fallbacks, exact keys, damaged streams.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/context.h"

namespace {

std::string text_of(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Brotli's one-shot encoder needs an output buffer of the worst-case length up front. `size` goes
// in as that capacity and comes back as the bytes written, so the resize drops the unused tail.
std::string compressed(std::string_view bytes) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                      reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                                      reinterpret_cast<std::uint8_t*>(out.data())));
    out.resize(size);
    return out;
}

// A small table of brotli streams, as the build embeds them, plus two damaged entries.
class AssetTableStreams : public ::testing::Test {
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
            streams_.push_back(compressed(bytes));
            sizes_.push_back(std::string_view(bytes).size());
        }
        // The indexes follow the order of `files` above: 6 is /broken.js and 7 is /short.txt. A
        // row added before them shifts both.
        streams_[6].resize(streams_[6].size() / 2);  // a cut stream does not decode
        sizes_[7] = 5;                               // decodes to more than recorded
        // Addresses are taken only once `streams_` has its final size. A later push_back could
        // move the strings, and a short string keeps its characters inside itself, so its address
        // would change too.
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            entries_.push_back(
                {keys_[i], {reinterpret_cast<const std::uint8_t*>(streams_[i].data()), streams_[i].size()}, sizes_[i]});
        }
        table_ = fw::AssetTable(entries_, {});
    }

    // Declared ahead of `table_`, so the bytes the entries point at are destroyed after the table.
    std::vector<std::string> keys_, streams_;
    std::vector<std::size_t> sizes_;
    std::vector<fw::AssetEntry> entries_;
    fw::AssetTable table_;
};

TEST_F(AssetTableStreams, ResolvesPagesWithTheServingFallbacks) {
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
        // An assert, because the next lines read through `page`.
        ASSERT_TRUE(page) << c.path;
        EXPECT_EQ(page->key, c.key) << c.path;
        // The bytes must belong to the key that was answered: for /broken.js that is the decoded
        // start page, not what is left of the cut stream.
        EXPECT_EQ(page->bytes, table_.get(c.key).value()) << c.path;
    }
}

TEST_F(AssetTableStreams, GetAnswersExactKeysOnlyAndNothingForDamagedEntries) {
    EXPECT_EQ(text_of(table_.get("/index.html").value()), "<div id=\"root\"></div>");
    // An empty file is a found value of length 0, unlike a missing key, which gives no value.
    EXPECT_EQ(table_.get("/empty.txt").value().size(), 0u);
    // Page fallbacks play no part here: a missing leading slash, an added trailing one or another
    // case is a miss. /short.txt fails because its stream holds 12 bytes and its entry says 5.
    for (const char* key : {"/INDEX.HTML", "index.html", "/index.html/", "/broken.js", "/short.txt", ""}) {
        EXPECT_FALSE(table_.get(key)) << key;
    }
    // The look-up of an entry does not depend on its stream: /broken.js is found although `get`
    // has nothing to give for it.
    EXPECT_NE(table_.find("/broken.js"), nullptr);
    EXPECT_EQ(table_.find("/missing"), nullptr);
}

// The last fallback is /index.html itself, so a table without it has to answer with nothing rather
// than a made-up page.
TEST(AssetTableEmpty, WithoutAStartPageNothingResolves) {
    fw::AssetTable empty;
    EXPECT_FALSE(empty.resolve_page("/"));
    EXPECT_FALSE(empty.resolve_page("/splashscreen"));
}

}  // namespace
