/*
 * Runs the two image printing commands from JSON arguments to a fake print system, and checks what
 * reaches the printer and which error text comes back. The helpers build a small PNG as a data
 * URL, put it into an argument object and wrap that in a command call. A test then either runs the
 * whole command and looks at the jobs the fake printer recorded, or calls only the step that reads
 * the arguments into a request. The two commands differ here in whether `rotate90` is read.
 */
#include "printing_cross_platform/image_print_commands.h"

#include <gtest/gtest.h>

#include "framework/json.h"
#include "support/fake_print_system.h"

namespace {

namespace tp = tiklon::printing;

// Text that does not parse fails the test here, and the call then carries a default Json instead
// of reading a missing value.
fw::CommandCall call_with(const std::string& command, const std::string& args) {
    auto json = fw::parse_json(args);
    EXPECT_TRUE(json.ok()) << args;
    return fw::CommandCall{command, json.ok() ? *json : fw::Json(), nullptr, nullptr, nullptr};
}

std::string image_text(std::uint32_t width, std::uint32_t height) {
    tp::Image image{width, height, tp::ColorType::L8, std::vector<std::uint8_t>(width * height, 255)};
    // Both sizes must be above zero, or there is no first pixel to set.
    image.pixels[0] = 0;  // top left corner black
    auto png = tp::encode_png(image);
    return "data:image/png;base64," + tp::encode_base64(png->data(), png->size());
}

// `extra` goes in unchanged before the closing brace, so it must be empty or start with a comma:
// `,"dpi":300` makes the text end in `"offsetYMm":2,"dpi":300}`. The printer name is not escaped
// either, so it must hold no quotes or backslashes.
std::string arguments(const std::string& printer, const std::string& extra) {
    return R"({"printerName":")" + printer + R"(","imageBase64":")" + image_text(40, 24) +
           R"(","labelWidthMm":50,"labelHeightMm":30,"offsetXMm":1,"offsetYMm":2)" + extra + "}";
}

class ImagePrintCommands : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts with this one queue and
    // no jobs from another.
    ImagePrintCommands() { system.queues["Label"] = {}; }
    testing_support::FakePrinter& printer() { return system.queues["Label"]; }
    testing_support::FakePrintSystem system;
};

TEST_F(ImagePrintCommands, RotationIsReadOnlyByTheCrossPlatformCommand) {
    auto plain = call_with("print_raw_image", arguments("Label", R"(,"rotate90":true)"));
    ASSERT_TRUE(tp::print_raw_image(system, plain).ok());
    auto turned = call_with("print_raw_image_cross_platform", arguments("Label", R"(,"rotate90":true)"));
    ASSERT_TRUE(tp::print_raw_image_cross_platform(system, turned).ok());

    // Stops the test if a job is missing, as the lines below index both. Sizes are in tenths of a
    // millimetre, so the 50 x 30 mm label is 500 x 300.
    ASSERT_EQ(printer().applied.size(), 2u);
    EXPECT_EQ(printer().applied[0].width_tenths, 500);   // as it is
    EXPECT_EQ(printer().applied[1].width_tenths, 300);   // width and height exchanged
    EXPECT_EQ(printer().applied[1].height_tenths, 500);
}

// In the first case both label sizes are wrong but only the width is named. The dpi of
// 3,000,000,000 is a sound integer above the int32 limit of 2,147,483,647, so it is refused for
// its value, not its type.
TEST_F(ImagePrintCommands, RefusalsNameTheCommandAndTheFirstBadKey) {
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
        // The last argument says whether `rotate90` is read. The command is compared as a
        // string_view because comparing two char pointers would compare addresses.
        auto request = tp::read_image_print_request(call, c.command,
                                                    std::string_view(c.command) != "print_raw_image");
        ASSERT_FALSE(request.ok()) << c.args;
        EXPECT_EQ(request.error(), c.error);
    }
    EXPECT_TRUE(printer().applied.empty());
}

TEST_F(ImagePrintCommands, ValuesPassUnchanged) {
    auto call = call_with("print_raw_image", arguments("Label", R"(,"dpi":null)"));
    auto request = tp::read_image_print_request(call, "print_raw_image", false);
    ASSERT_TRUE(request.ok()) << request.error();
    EXPECT_EQ(request->printer_name, "Label");
    EXPECT_EQ(request->offset_x_mm, 1);
    EXPECT_EQ(request->offset_y_mm, 2);
    // An explicit null gives the same empty value as a key that is left out.
    EXPECT_EQ(request->dpi, std::nullopt);
    EXPECT_EQ(request->rotate90, std::nullopt);

    call = call_with("print_raw_image", arguments("Label", R"(,"dpi":300)"));
    EXPECT_EQ(tp::read_image_print_request(call, "print_raw_image", false)->dpi, 300);
}

// An empty name is a valid string and an unknown one looks like any other, so both get past the
// argument checks. Their errors come back without the "invalid args" wording.
TEST_F(ImagePrintCommands, JobErrorsPassThrough) {
    auto empty = call_with("print_raw_image", arguments("", ""));
    auto printed = tp::print_raw_image(system, empty);
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error(), "Printer name is empty");

    auto unknown = call_with("print_raw_image", arguments("Nobody", ""));
    printed = tp::print_raw_image(system, unknown);
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error(), "Failed to open printer (Error: 0x406)");
}

}  // namespace
