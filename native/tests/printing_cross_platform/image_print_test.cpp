// The image print commands' bodies: the request printed through the image print job, turned only
// by the cross-platform command.
#include "printing_cross_platform/image_print.h"

#include <gtest/gtest.h>

#include "printing/image.h"
#include "support/fake_print_system.h"

namespace {

namespace tp = tiklon::printing;
namespace tc = tiklon::printing_cross_platform;
namespace tw = tiklon::printing_win;

// L8 takes one byte per pixel, so width * height bytes fill the image. Both sides must be at least
// 1, because the first pixel is written without a check.
std::string image_text(std::uint32_t width, std::uint32_t height) {
    tp::Image image{width, height, tp::ColorType::L8, std::vector<std::uint8_t>(width * height, 255)};
    image.pixels[0] = 0;  // top left corner black
    auto png = tp::encode_png(image);
    return "data:image/png;base64," + tp::encode_base64(png->data(), png->size());
}

// The label is 50 by 30 mm. As its sides differ, a quarter turn shows in the applied paper: 500 x
// 300 tenths unturned, 300 x 500 turned.
tw::ImagePrintRequest request(const std::string& printer, std::optional<bool> rotate90 = std::nullopt) {
    return tw::ImagePrintRequest{printer, image_text(40, 24), 50, 30, 1, 2, std::nullopt, rotate90};
}

class ImagePrint : public ::testing::Test {
protected:
    // Only "Label" is registered, which is why a job for "Nobody" fails to open.
    ImagePrint() { system.queues["Label"] = {}; }
    testbed::FakePrinter& printer() { return system.queues["Label"]; }
    testbed::FakePrintSystem system;
};

TEST_F(ImagePrint, RotationIsAppliedOnlyByTheCrossPlatformCommand) {
    // Both requests ask for rotation and go to the same fake printer, so applied[0] belongs to
    // this call and applied[1] to the next. The order of the two calls matters.
    ASSERT_TRUE(tc::print_raw_image(system, request("Label", true)).ok());
    ASSERT_TRUE(tc::print_raw_image_cross_platform(system, request("Label", true)).ok());

    ASSERT_EQ(printer().applied.size(), 2u);
    EXPECT_EQ(printer().applied[0].width_tenths, 500);   // as it is
    EXPECT_EQ(printer().applied[1].width_tenths, 300);   // width and height exchanged
    EXPECT_EQ(printer().applied[1].height_tenths, 500);
}

TEST_F(ImagePrint, JobErrorsPassThrough) {
    // The image is valid in both requests here, so the printer name alone causes each error.
    auto printed = tc::print_raw_image(system, request(""));
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error(), "Printer name is empty");

    printed = tc::print_raw_image(system, request("Nobody"));
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error(), "Failed to open printer (Error: 0x406)");
}

}  // namespace
