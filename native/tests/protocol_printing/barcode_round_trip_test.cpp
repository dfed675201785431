// A label holding a Code 128 barcode and a QR code goes to a network label printer as ZPL; what
// the printer receives, rendered back into dots, must still scan.
//
// fixtures/barcode_label.png: 400 × 320 (50 × 40 mm at 203 dpi), made with
//   zint -b 20 -d "TIKLON-0815" --scale=1 --height=40 --notext -o code128.png
//   qrencode -o qr.png -s 4 -m 0 -l M "https://example.com/label/4711"
//   convert -size 400x320 xc:white code128.png -geometry +55+16 -composite
//           qr.png -geometry +142+130 -composite -colorspace Gray -depth 8 -strip barcode_label.png
// (one command line)
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "printing/image.h"
#include "protocol_printing/protocol_print.h"
#include "protocol_printing/stream_decoder.h"
#include "support/cups_server.h"

namespace fs = std::filesystem;
namespace tp = tiklon::printing;
namespace pp = tiklon::protocol_printing;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The dots of a ZPL label as a white page with the graphic placed at its field origin.
tp::Image render_zpl_label(const std::string& stream) {
    std::smatch pw, ll;
    std::regex_search(stream, pw, std::regex(R"(\^PW(\d+))"));
    std::regex_search(stream, ll, std::regex(R"(\^LL(\d+))"));
    const auto width = std::stoul(pw[1]), height = std::stoul(ll[1]);
    tp::Image page{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                   tp::ColorType::L8, std::vector<std::uint8_t>(width * height, 255)};
    const auto graphic = stream_test::decode_graphic(stream_test::Language::Zpl,
                                                     {stream.begin(), stream.end()});
    if (!graphic) return page;
    for (std::uint64_t y = 0; y < graphic->rows; ++y) {
        for (std::uint64_t x = 0; x < graphic->width_dots; ++x) {
            const auto px = graphic->x + x, py = graphic->y + y;
            if (px < width && py < height && graphic->dark[y * graphic->width_dots + x]) {
                page.pixels[py * width + px] = 0;
            }
        }
    }
    return page;
}

std::set<std::string> scan(const tp::Image& image) {
    const fs::path file = fs::temp_directory_path() / ("tiklon-scan-" + std::to_string(getpid()) + ".png");
    auto png = tp::encode_png(image);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png->data()),
                                                static_cast<std::streamsize>(png->size()));
    std::set<std::string> found;
    const std::string command = "zbarimg -q --raw '" + file.string() + "' 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            if (!text.empty()) found.insert(text);
        }
        pclose(pipe);
    }
    fs::remove(file);
    return found;
}

}  // namespace

TEST(BarcodeRoundTrip, ZplLabelStillScansAfterThePrinterReceivesIt) {
    auto& server = testbed::cups_server();
    ASSERT_TRUE(server.running());
    testbed::LoopbackPrinter printer;
    ASSERT_TRUE(server.add_raw_queue("BarcodeZpl", printer.uri()));

    const std::string file = read_file(fs::path(__FILE__).parent_path() / "fixtures/barcode_label.png");
    ASSERT_FALSE(file.empty());
    pp::ProtocolPrintPayload payload;
    payload.printer_name = "BarcodeZpl";
    payload.image_data = "data:image/png;base64," +
                         tp::encode_base64(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    payload.width = 50;
    payload.height = 40;
    payload.offset_x = 1;
    payload.offset_y = 1;
    payload.copies = 1;
    payload.protocol = "ZPL";
    auto printed = pp::print_label_protocol(payload, pp::system_print_targets());
    ASSERT_TRUE(printed.ok()) << printed.error();

    const auto documents = printer.wait_for_documents(1);
    ASSERT_EQ(documents.size(), 1u);
    const auto found = scan(render_zpl_label(documents[0]));
    EXPECT_EQ(found, (std::set<std::string>{"TIKLON-0815", "https://example.com/label/4711"}));
}
