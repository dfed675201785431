// The image print commands' arms read their keys in order and refuse the first bad one.
#include "lib/image_print_arms.h"

#include <gtest/gtest.h>

#include "framework/json.h"
#include "printing/image.h"

namespace {

namespace tp = tiklon::printing;

fw::CommandCall call_with(const std::string& command, const std::string& args) {
    auto json = fw::parse_json(args);
    EXPECT_TRUE(json.ok()) << args;
    return fw::CommandCall{command, json.ok() ? *json : fw::Json(), nullptr, nullptr, nullptr};
}

std::string image_text(std::uint32_t width, std::uint32_t height) {
    tp::Image image{width, height, tp::ColorType::L8, std::vector<std::uint8_t>(width * height, 255)};
    image.pixels[0] = 0;  // top left corner black
    auto png = tp::encode_png(image);
    return "data:image/png;base64," + tp::encode_base64(png->data(), png->size());
}

std::string arguments(const std::string& printer, const std::string& extra) {
    return R"({"printerName":")" + printer + R"(","imageBase64":")" + image_text(40, 24) +
           R"(","labelWidthMm":50,"labelHeightMm":30,"offsetXMm":1,"offsetYMm":2)" + extra + "}";
}

TEST(ImagePrintArms, RefusalsNameTheCommandAndTheFirstBadKey) {
    struct Case {
        const char* command;
        std::string args;
        std::string error;
    } cases[] = {
        {"print_raw_image", R"({"printerName":"Label","imageBase64":"x","labelWidthMm":"50","labelHeightMm":null})",
         "invalid args `labelWidthMm` for command `print_raw_image`: invalid type: string \"50\", "
         "expected double"},
        {"print_raw_image_cross_platform", arguments("Label", R"(,"dpi":3000000000)"),
         "invalid args `dpi` for command `print_raw_image_cross_platform`: invalid value: integer "
         "`3000000000`, expected int32"},
        {"print_raw_image", R"({})",
         "invalid args `printerName` for command `print_raw_image`: command print_raw_image missing "
         "required key printerName"},
        {"print_raw_image_cross_platform", arguments("Label", R"(,"rotate90":1)"),
         "invalid args `rotate90` for command `print_raw_image_cross_platform`: invalid type: integer "
         "`1`, expected a boolean"},
    };
    for (const auto& c : cases) {
        auto call = call_with(c.command, c.args);
        auto request = tiklon::lib::read_image_print_request(call, c.command,
                                                    std::string_view(c.command) != "print_raw_image");
        ASSERT_FALSE(request.ok()) << c.args;
        EXPECT_EQ(request.error(), c.error);
    }
}

TEST(ImagePrintArms, ValuesPassUnchanged) {
    auto call = call_with("print_raw_image", arguments("Label", R"(,"dpi":null)"));
    auto request = tiklon::lib::read_image_print_request(call, "print_raw_image", false);
    ASSERT_TRUE(request.ok()) << request.error();
    EXPECT_EQ(request->printer_name, "Label");
    EXPECT_EQ(request->offset_x_mm, 1);
    EXPECT_EQ(request->offset_y_mm, 2);
    EXPECT_EQ(request->dpi, std::nullopt);
    EXPECT_EQ(request->rotate90, std::nullopt);

    call = call_with("print_raw_image", arguments("Label", R"(,"dpi":300)"));
    EXPECT_EQ(tiklon::lib::read_image_print_request(call, "print_raw_image", false)->dpi, 300);
}

}  // namespace
