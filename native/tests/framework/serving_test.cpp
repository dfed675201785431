#include "framework/serving.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

TEST(ServingContentType, ByExtension) {
    struct Case {
        const char* key;
        const char* type;
    } cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/assets/js/index-DO8Y-hJ1.js", "text/javascript; charset=utf-8"},  // module scripts need it
        {"/assets/js/x.JS", "text/javascript; charset=utf-8"},
        {"/assets/css/index-B8Ip25Ci.css", "text/css; charset=utf-8"},
        {"/fonts/cour.ttf", "font/ttf"},
        {"/logo.png", "image/png"},
        {"/favicon.ico", "image/x-icon"},
        {"/data.bin", "application/octet-stream"},
        {"/assets.d/LICENSE", "application/octet-stream"},  // a dot in a folder name is no extension
        {"/", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(content_type_for(c.key), c.type) << c.key;
}

}  // namespace
}  // namespace fw
