#include "printing_win/image_job.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <span>
#include <thread>

#include <gtest/gtest.h>

#include "printing/decode_in_child.h"
#include "printing/process_budget.h"
#include "printing_win/raw_job.h"
#include "support/cups_server.h"
#include "support/fake_print_system.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

using tiklon::printing::ColorType;
using tiklon::printing::Image;
using tiklon::printing_win::ImagePrintRequest;
using testbed::FailAt;

// An RGB image of one colour with a black pixel in its top left corner.
Image marked_image(std::uint32_t width, std::uint32_t height) {
    Image image{width, height, ColorType::Rgb8, {}};
    image.pixels.assign(std::size_t{width} * height * 3, 0x80);
    image.pixels[0] = image.pixels[1] = image.pixels[2] = 0;
    return image;
}

std::string data_url(const Image& image) {
    auto png = tiklon::printing::encode_png(image);
    EXPECT_TRUE(png.ok());
    return "data:image/png;base64," + tiklon::printing::encode_base64(png->data(), png->size());
}

// Where the image's black corner pixel ended up on a decoded page.
std::pair<std::uint32_t, std::uint32_t> mark_on(const Image& page) {
    auto grey = tiklon::printing::image_to_luma8(page);
    for (std::uint32_t y = 0; y < page.height; ++y) {
        for (std::uint32_t x = 0; x < page.width; ++x) {
            if (grey[std::size_t{y} * page.width + x] == 0) return {x, y};
        }
    }
    return {UINT32_MAX, UINT32_MAX};
}

Image decoded_page(const std::string& bytes) {
    auto page = tiklon::printing::load_image_from_memory(
        reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_TRUE(page.ok()) << (page.ok() ? "" : page.error());
    return page.ok() ? *page : Image{};
}

TEST(ImageJobComposePage, CentresOrStartsAtTheEdgeAndCuts) {
    struct Case {
        std::uint32_t image_w, image_h, x, y;
    } cases[] = {
        {6, 4, 2, 3},   // centred: (10 - 6) / 2, (10 - 4) / 2
        {9, 9, 0, 0},   // half of 1 is 0
        {10, 3, 0, 3},  // as wide as the page
        {12, 14, 0, 0}, // larger: from the edge, the rest cut off
    };
    for (const auto& c : cases) {
        auto page = tiklon::printing_win::compose_page(marked_image(c.image_w, c.image_h), 10, 10);
        ASSERT_EQ(page.width, 10u);
        ASSERT_EQ(page.height, 10u);
        EXPECT_EQ(mark_on(page), std::make_pair(c.x, c.y)) << c.image_w << "x" << c.image_h;
    }
    // Alpha takes no part: a transparent black pixel prints black; outside the image is white.
    Image clear{2, 1, ColorType::Rgba8, {0, 0, 0, 0, 255, 255, 255, 0}};
    auto page = tiklon::printing_win::compose_page(clear, 4, 1);
    EXPECT_EQ(page.pixels, (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255}));
}

class ImageJobOnFake : public ::testing::Test {
protected:
    ImageJobOnFake() { system.queues["Label"] = {}; }

    ImagePrintRequest request(Image image = marked_image(100, 60)) {
        return ImagePrintRequest{"Label", data_url(image), 50, 30, 0, 0, std::nullopt, std::nullopt};
    }
    testbed::FakePrinter& printer() { return system.queues["Label"]; }

    testbed::FakePrintSystem system;
};

TEST_F(ImageJobOnFake, OnePortraitPageNamedAddressLabelPrint) {
    auto printed = tiklon::printing_win::print_image_job(system, request());
    ASSERT_TRUE(printed.ok()) << printed.error();
    ASSERT_EQ(printer().documents.size(), 1u);
    const auto& document = printer().documents[0];
    EXPECT_EQ(document.title, "Address Label Print");
    EXPECT_EQ(document.format, tiklon::platform::cups::DocumentFormat::Png);
    EXPECT_TRUE(document.finished);
    ASSERT_TRUE(document.media);
    EXPECT_EQ(document.media->width_tenths, 500);
    EXPECT_EQ(document.media->height_tenths, 300);
    EXPECT_FALSE(document.media->landscape);
    // 50 x 30 mm at 203 dpi is 400 x 240; the 100 x 60 image starts at (150, 90).
    auto page = decoded_page(document.bytes);
    EXPECT_EQ(page.width, 400u);
    EXPECT_EQ(page.height, 240u);
    EXPECT_EQ(mark_on(page), std::make_pair(150u, 90u));
}

TEST_F(ImageJobOnFake, ResolutionAndMarginsSizeThePage) {
    struct Case {
        std::optional<int> printer_dpi;
        std::optional<std::int32_t> request_dpi;
        int margin;  // hundredths of a millimetre on every side
        std::uint32_t width, height;
    } cases[] = {
        {std::nullopt, std::nullopt, 0, 400, 240},
        {std::nullopt, 300, 0, 591, 354},
        {std::nullopt, -5, 0, 400, 240},
        {600, 300, 0, 1181, 709},     // the printer's own resolution wins
        {203, std::nullopt, 254, 360, 200},  // 2.54 mm margins are 20 dots at 203 dpi
    };
    // The printer's own paper for the label, where it has one, sizes the page.
    printer().capabilities = tiklon::platform::cups::PrinterCapabilities{203, 5080, 3175, 0, 0, 0, 0};
    ASSERT_TRUE(tiklon::printing_win::print_image_job(system, request()).ok());
    auto paper_page = decoded_page(printer().documents.at(0).bytes);
    EXPECT_EQ(paper_page.width, 406u);
    EXPECT_EQ(paper_page.height, 254u);
    EXPECT_EQ(mark_on(paper_page), std::make_pair(153u, 97u));

    for (const auto& c : cases) {
        printer().documents.clear();
        printer().capabilities =
            tiklon::platform::cups::PrinterCapabilities{c.printer_dpi, 0, 0, c.margin, c.margin, c.margin, c.margin};
        auto req = request();
        req.dpi = c.request_dpi;
        ASSERT_TRUE(tiklon::printing_win::print_image_job(system, req).ok());
        auto page = decoded_page(printer().documents.at(0).bytes);
        EXPECT_EQ(page.width, c.width) << c.request_dpi.value_or(0);
        EXPECT_EQ(page.height, c.height);
    }
    printer().capabilities = tiklon::platform::cups::PrinterCapabilities{203, 0, 0, 2500, 2500, 0, 0};
    printer().documents.clear();
    auto printed = tiklon::printing_win::print_image_job(system, request());
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error(), "Failed to get printer printable area");
    EXPECT_TRUE(printer().documents.empty());
}

// The page is made once; each copy is a job of its own with that page, and a failed copy ends the
// run with the copies before it printed.
TEST_F(ImageJobOnFake, CopiesSendTheOnePageAsAJobEach) {
    ASSERT_TRUE(tiklon::printing_win::print_image_job(system, request(), 3).ok());
    ASSERT_EQ(printer().documents.size(), 3u);
    for (const auto& document : printer().documents) {
        EXPECT_TRUE(document.finished);
        EXPECT_EQ(document.bytes, printer().documents[0].bytes);
    }
    EXPECT_EQ(printer().applied.size(), 1u);

    printer().documents.clear();
    printer().fail_at = testbed::FailAt::Write;
    printer().fail_job = 2;
    auto printed = tiklon::printing_win::print_image_job(system, request(), 3);
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error(), "Failed to draw image to printer device, return value: 0");
    ASSERT_EQ(printer().documents.size(), 2u);
    EXPECT_TRUE(printer().documents[0].finished);
    EXPECT_TRUE(printer().documents[1].cancelled);
}

TEST_F(ImageJobOnFake, QueueWithoutADriverIsRefusedUntouched) {
    printer().has_driver = false;
    auto printed = tiklon::printing_win::print_image_job(system, request());
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error(), tiklon::printing_win::kNoDriver);
    EXPECT_TRUE(printer().applied.empty());
    EXPECT_TRUE(printer().documents.empty());
}

TEST_F(ImageJobOnFake, RotationSwapsImageAndPaper) {
    auto req = request(marked_image(400, 240));
    req.rotate90 = true;
    ASSERT_TRUE(tiklon::printing_win::print_image_job(system, req).ok());
    const auto& document = printer().documents.at(0);
    EXPECT_EQ(document.media->width_tenths, 300);
    EXPECT_EQ(document.media->height_tenths, 500);
    auto page = decoded_page(document.bytes);
    EXPECT_EQ(page.width, 240u);
    EXPECT_EQ(page.height, 400u);
    // The top left corner turns to the top right.
    EXPECT_EQ(mark_on(page), std::make_pair(239u, 0u));
}

TEST_F(ImageJobOnFake, NamesAreCleanedAndCheckedFirst) {
    auto req = request();
    req.printer_name = std::string("  Label\t\0\0", 10);
    ASSERT_TRUE(tiklon::printing_win::print_image_job(system, req).ok());
    EXPECT_EQ(system.opened, std::vector<std::string>{"Label"});

    req.printer_name = std::string("  \0\0", 4);
    req.image_base64 = "not an image";
    auto printed = tiklon::printing_win::print_image_job(system, req);
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error(), "Printer name is empty");

    req.printer_name = "Label";
    printed = tiklon::printing_win::print_image_job(system, req);
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error(), "Invalid base64 image data");
    EXPECT_EQ(system.opened.size(), 1u);  // neither failure reached the printer

    req = request();
    req.printer_name = "Nobody";
    printed = tiklon::printing_win::print_image_job(system, req);
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error(), "Failed to open printer (Error: 0x406)");
}

// The job counts what its buffers take in the process's image budget while it runs (the image, and
// the page's PNG as it is sent), and gives it all back when it ends, on every path.
TEST_F(ImageJobOnFake, HoldsWhatItsBuffersTakeUntilItEnds) {
    auto& budget = tiklon::printing::ProcessBudget::shared();
    std::uint64_t while_sent = 0;
    printer().on_write = [&] { while_sent = budget.in_flight(); };
    ASSERT_TRUE(tiklon::printing_win::print_image_job(system, request()).ok());
    EXPECT_EQ(while_sent, 100u * 60 * 3 + printer().documents.at(0).bytes.size());
    EXPECT_EQ(budget.in_flight(), 0u);

    auto req = request();
    req.image_base64 = "data:image/png;base64,AAAA";
    EXPECT_FALSE(tiklon::printing_win::print_image_job(system, req).ok());
    EXPECT_EQ(budget.in_flight(), 0u);
    printer().has_driver = false;
    EXPECT_FALSE(tiklon::printing_win::print_image_job(system, request()).ok());
    EXPECT_EQ(budget.in_flight(), 0u);
}

// A burst of prints at once, each of which takes about 25 MiB, within a budget of 32 MiB: the
// process grows by about the budget, not by the burst.
TEST(ImageJobBurst, StaysWithinTheSharedBudget) {
    constexpr int kPrints = 8;
    Image big{2048, 2048, ColorType::Rgb8, {}};
    big.pixels.assign(std::size_t{2048} * 2048 * 3, 0x80);
    const std::string url = data_url(big);
    const double mm = 2048 * 25.4 / 203;  // the page as large as the image
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        tiklon::printing::ProcessBudget::shared().set_capacity(std::uint64_t{32} << 20);
        const long before = image_files::resident_kib();
        std::vector<std::thread> prints;
        std::atomic<int> failed{0};
        for (int i = 0; i < kPrints; ++i) {
            prints.emplace_back([&] {
                testbed::FakePrintSystem system;
                system.queues["Label"] = {};
                if (!tiklon::printing_win::print_image_job(system, {"Label", url, mm, mm, 0, 0, 203, std::nullopt}).ok()) {
                    ++failed;
                }
            });
        }
        for (auto& p : prints) p.join();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long figures[2] = {usage.ru_maxrss - before, failed.load()};
        if (write(fds[1], figures, sizeof figures) != sizeof figures) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    long figures[2] = {-1, -1};
    const bool read_all = read(fds[0], figures, sizeof figures) == sizeof figures;
    close(fds[0]);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(read_all);
    EXPECT_EQ(figures[1], 0) << "prints failed";
    // Without the budget the burst takes some 200 MiB. Under AddressSanitizer freed memory stays
    // in its quarantine, so growth says nothing there.
    if (!kAddressSanitizer) EXPECT_LT(figures[0], 80 * 1024) << "grew " << figures[0] / 1024 << " MiB";
}

TEST_F(ImageJobOnFake, FailedStepsCancelTheJob) {
    struct Case {
        FailAt step;
        const char* text;
        bool job_made;
    } cases[] = {
        {FailAt::CreateJob, "Failed to start print job (Error: 0x500)", false},
        {FailAt::StartDocument, "Failed to start print page (Error: 0x500)", true},
        {FailAt::Write, "Failed to draw image to printer device, return value: 0", true},
        {FailAt::Finish, "Failed to end print document", true},
    };
    for (const auto& c : cases) {
        printer().documents.clear();
        printer().fail_at = c.step;
        auto printed = tiklon::printing_win::print_image_job(system, request());
        ASSERT_FALSE(printed.ok());
        EXPECT_EQ(printed.error(), c.text);
        ASSERT_EQ(printer().documents.size(), c.job_made ? 1u : 0u) << c.text;
        if (c.job_made) {
            EXPECT_TRUE(printer().documents[0].cancelled) << c.text;
        }
        EXPECT_EQ(tiklon::printing::ProcessBudget::shared().in_flight(), 0u) << c.text;
    }
}

// Through a real print server: a PNG page printer receives the page as the job made it, and the
// sample ZPL driver turns it into a label of the paper's size.
TEST(ImageJobOnCups, PagePrinterReceivesTheComposedPage) {
    testbed::CaptureQueue capture("ImagePage", testbed::CaptureQueue::Driver::PngPage);
    ASSERT_TRUE(capture.ready());
    ImagePrintRequest req{"ImagePage", data_url(marked_image(100, 60)), 50, 30, 0, 0, 300, std::nullopt};
    auto printed = tiklon::printing_win::print_image_job(req);
    ASSERT_TRUE(printed.ok()) << printed.error();
    auto jobs = capture.wait_for_jobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].name, "Address Label Print");
    auto documents = capture.wait_for_documents(1);
    ASSERT_EQ(documents.size(), 1u);
    // The printer's own 203 dpi sizes the page, not the request's 300.
    auto page = decoded_page(documents[0]);
    EXPECT_EQ(page.width, 400u);
    EXPECT_EQ(page.height, 240u);
    EXPECT_EQ(mark_on(page), std::make_pair(150u, 90u));
}

// A raw queue would hand the device the PNG file itself: the job is refused before it is made, and
// the queue still takes printer-language jobs.
TEST(ImageJobOnCups, RawQueueRefusesTheImageJob) {
    testbed::CaptureQueue capture("ImageRaw");
    ASSERT_TRUE(capture.ready());
    ImagePrintRequest req{"ImageRaw", data_url(marked_image(100, 60)), 50, 30, 0, 0, 300, std::nullopt};
    auto printed = tiklon::printing_win::print_image_job(req);
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error(), tiklon::printing_win::kNoDriver);
    EXPECT_TRUE(testbed::cups_server().jobs("ImageRaw").empty());

    const std::string zpl = "^XA^FO0,0^GB8,8,8^FS^XZ";
    auto sent = tiklon::printing_win::send_raw_print_job(
        "ImageRaw", std::span(reinterpret_cast<const std::uint8_t*>(zpl.data()), zpl.size()), 50, 30);
    ASSERT_TRUE(sent.ok()) << sent.error();
    EXPECT_EQ(capture.wait_for_documents(1), std::vector<std::string>{zpl});
}

TEST(ImageJobOnCups, DriverQueuePrintsAtItsOwnResolution) {
    testbed::CaptureQueue capture("ImageZpl", testbed::CaptureQueue::Driver::Zpl);
    ASSERT_TRUE(capture.ready());
    ImagePrintRequest req{"ImageZpl", data_url(marked_image(100, 60)), 50, 30, 0, 0, 600, std::nullopt};
    ASSERT_TRUE(tiklon::printing_win::print_image_job(req).ok());
    auto documents = capture.wait_for_documents(1);
    ASSERT_EQ(documents.size(), 1u);
    // About 50 mm at the driver's 203 dpi (not the request's 600): 400 dots, 8 to a byte.
    const std::string header = "~DGR:CUPS.GRF,";
    auto at = documents[0].find(header);
    ASSERT_NE(at, std::string::npos) << documents[0].substr(0, 80);
    auto comma = documents[0].find(',', at + header.size());
    int bytes_per_row = std::atoi(documents[0].c_str() + comma + 1);
    EXPECT_GE(bytes_per_row, 50);
    EXPECT_LE(bytes_per_row, 51);
}

TEST(ImageJobOnCups, UnknownPrinter) {
    testbed::cups_server();
    ImagePrintRequest req{"NoSuchPrinter", data_url(marked_image(4, 4)), 50, 30, 0, 0, std::nullopt,
                          std::nullopt};
    auto printed = tiklon::printing_win::print_image_job(req);
    ASSERT_FALSE(printed.ok());
    EXPECT_EQ(printed.error(), "Failed to open printer (Error: 0x406)");
}

}  // namespace
