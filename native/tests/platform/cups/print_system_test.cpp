#include "platform/cups/print_system.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/cups_server.h"

namespace {

using tiklon::platform::cups::DocumentFormat;
using tiklon::platform::cups::LabelMedia;

std::unique_ptr<tiklon::platform::cups::PrintQueue> open_or_fail(const std::string& name) {
    auto queue = tiklon::platform::cups::print_system().open_printer(name);
    EXPECT_TRUE(queue.ok()) << (queue.ok() ? "" : queue.message());
    return queue.ok() ? std::move(queue).value() : nullptr;
}

// One document through the whole job sequence, as the RAW job sends it.
int send_document(tiklon::platform::cups::PrintQueue& queue, const std::string& title, std::string_view bytes,
                  DocumentFormat format, const tiklon::platform::cups::JobOptions& options = {}) {
    auto job = queue.create_job(title, options);
    EXPECT_TRUE(job.ok()) << (job.ok() ? "" : job.message());
    if (!job) return 0;
    auto started = queue.start_document(*job, title, format);
    EXPECT_TRUE(started.ok()) << (started.ok() ? "" : started.message());
    auto written = queue.write_document(bytes);
    EXPECT_TRUE(written.ok());
    if (written) {
        EXPECT_EQ(*written, bytes.size());
    }
    auto finished = queue.finish_document();
    EXPECT_TRUE(finished.ok()) << (finished.ok() ? "" : finished.message());
    return *job;
}

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}


// lpoptions -d, as the user sets a default; an instance ("name/instance") is made first.
::testing::AssertionResult name_user_default(const testbed::CupsServer& server,
                                             const std::string& name) {
    if (name.find('/') != std::string::npos && !server.run("lpoptions -p " + name + " -o copies=2")) {
        return ::testing::AssertionFailure() << "cannot make the instance " << name;
    }
    if (!server.run("lpoptions -d " + name)) return ::testing::AssertionFailure() << "cannot name " << name;
    return ::testing::AssertionSuccess();
}

TEST(PrintSystemText, StatusAndMediaNames) {
    EXPECT_EQ(tiklon::platform::cups::status_hex(0x406), "406");
    EXPECT_EQ(tiklon::platform::cups::status_hex(0), "0");
    EXPECT_EQ(tiklon::platform::cups::status_hex(0xC000000Fu), "C000000F");

    struct Case {
        int w, h;
        const char* name;
    } cases[] = {{508, 254, "Custom.50.8x25.4mm"}, {500, 300, "Custom.50x30mm"},
                 {1, 32767, "Custom.0.1x3276.7mm"}};
    for (const auto& c : cases) {
        EXPECT_EQ(tiklon::platform::cups::custom_media_name(LabelMedia{c.w, c.h, false}), c.name);
    }
}

TEST(PrintSystem, RawDocumentLandsByteForByteUnderItsJobName) {
    testbed::CaptureQueue capture("RawCapture");
    ASSERT_TRUE(capture.ready());
    auto queue = open_or_fail(capture.name());
    ASSERT_TRUE(queue);
    queue->apply_label_media(LabelMedia{508, 254, true});
    std::string stream("^XA^FO10,10^GFA,2,2,1,\x00\xff^FS^XZ", 29);
    send_document(*queue, "Label Designer Print", stream, DocumentFormat::Raw);

    auto jobs = capture.wait_for_jobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].name, "Label Designer Print");
    EXPECT_EQ(jobs[0].state, "completed");
    EXPECT_EQ(capture.wait_for_documents(1), std::vector<std::string>{stream});
}

TEST(PrintSystem, TheLabelPaperTravelsWithTheJobAndTheUsersSettingsStay) {
    auto& server = testbed::cups_server();
    for (const char* name : {"PaperQueue", "PaperOther", "PaperThird"}) {
        ASSERT_TRUE(server.add_raw_queue(name, "socket://127.0.0.1:9"));
    }
    struct Case {
        const char* user_default;  // what the user's lpoptions name before the job
        const char* expected;      // the default after the server's default has moved on
    } cases[] = {
        {nullptr, "PaperThird"},  // no default of the user's: the server's still decides
        {"PaperOther", "PaperOther"},
        {"PaperQueue", "PaperQueue"},
        {"PaperQueue/label", "PaperQueue/label"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user_default ? c.user_default : "no user default");
        server.forget_user_options();
        if (c.user_default) {
            ASSERT_TRUE(name_user_default(server, c.user_default));
        }
        ASSERT_TRUE(server.run("lpoptions -p PaperOther -o cpi=12"));
        const std::string before = server.user_options();
        ASSERT_TRUE(server.set_default("PaperOther"));
        auto queue = open_or_fail("PaperQueue");
        ASSERT_TRUE(queue);
        queue->apply_label_media(LabelMedia{508, 254, false});
        const int job = send_document(*queue, "Label Designer Print", "^XA^XZ", DocumentFormat::Raw);

        EXPECT_EQ(server.job_paper(job), std::make_pair(std::string("Custom.50.8x25.4mm"), std::string("3")));
        EXPECT_EQ(server.user_options(), before);
        ASSERT_TRUE(server.set_default("PaperThird"));
        auto shown = server.run("lpstat -d");
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->ends_with(std::string(" ") + c.expected + "\n")) << *shown;
    }
    server.forget_user_options();
    EXPECT_EQ(slurp("/etc/cups/lpoptions").find("PaperQueue"), std::string::npos);
}

TEST(PrintSystem, CancelledJobDoesNotLinger) {
    testbed::CaptureQueue capture("CancelQueue");
    ASSERT_TRUE(capture.ready());
    auto queue = open_or_fail(capture.name());
    ASSERT_TRUE(queue);
    auto job = queue->create_job("Label Designer Print");
    ASSERT_TRUE(job.ok()) << job.message();
    queue->cancel_job(*job);
    auto jobs = capture.wait_for_jobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, "canceled");
    EXPECT_TRUE(capture.wait_for_documents(1).empty());
}

TEST(PrintSystem, UnknownOrMalformedNamesAreNotFound) {
    testbed::cups_server();
    for (const std::string& name : std::vector<std::string>{"NoSuchQueue", "", "../admin", "a b",
                                                            std::string(200, 'x')}) {
        auto queue = tiklon::platform::cups::print_system().open_printer(name);
        ASSERT_FALSE(queue.ok()) << name;
        EXPECT_EQ(queue.status(), tiklon::platform::cups::kStatusNotFound) << name << ": " << queue.message();
    }
}

TEST(PrintSystem, ImageDocumentGoesThroughTheDriver) {
    testbed::CaptureQueue capture("ZplImage", testbed::CaptureQueue::Driver::Zpl);
    ASSERT_TRUE(capture.ready());
    auto queue = open_or_fail(capture.name());
    ASSERT_TRUE(queue);
    queue->apply_label_media(LabelMedia{500, 300, false});
    // A 1 x 1 white PNG.
    static const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3A,
        0x7E, 0x9B, 0x55, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
        0x0F, 0x00, 0x01, 0x01, 0x01, 0x00, 0xB1, 0x38, 0xF6, 0x14, 0x00, 0x00, 0x00, 0x00, 0x49,
        0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    send_document(*queue, "Address Label Print",
                  std::string_view(reinterpret_cast<const char*>(png), sizeof png), DocumentFormat::Png);
    auto documents = capture.wait_for_documents(1);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_NE(documents[0].find("^XA"), std::string::npos);
    EXPECT_NE(documents[0].find("~DGR:CUPS.GRF,"), std::string::npos);
}

TEST(PrintSystem, ResolutionOfDriverAndRawQueues) {
    auto& server = testbed::cups_server();
    ASSERT_TRUE(server.add_zpl_queue("ZplDpi", "file:///dev/null"));
    ASSERT_TRUE(server.add_raw_queue("RawDpi", "socket://127.0.0.1:9"));
    auto& system = tiklon::platform::cups::print_system();
    EXPECT_EQ(system.printer_resolution("ZplDpi"), 203);
    EXPECT_EQ(system.printer_resolution("RawDpi"), std::nullopt);
    EXPECT_EQ(system.printer_resolution("Missing"), std::nullopt);
    auto queue = open_or_fail("ZplDpi");
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->capabilities().media_width, 0);  // no label applied yet
    // 50 x 30 mm is within CUPS's tolerance of the driver's 2 x 1.25 in labels.
    queue->apply_label_media(LabelMedia{500, 300, false});
    auto caps = queue->capabilities();
    EXPECT_EQ(caps.resolution_dpi, 203);
    EXPECT_EQ(caps.media_width, 5080);
    EXPECT_EQ(caps.media_length, 3175);
    // A size the driver lacks is printed as it is: the label stands.
    queue->apply_label_media(LabelMedia{700, 450, false});
    EXPECT_EQ(queue->capabilities().media_width, 0);

    auto raw = open_or_fail("RawDpi");
    ASSERT_TRUE(raw);
    raw->apply_label_media(LabelMedia{500, 300, false});
    caps = raw->capabilities();
    EXPECT_EQ(caps.resolution_dpi, std::nullopt);
    EXPECT_EQ(caps.media_width, 0);
}

TEST(PrintSystem, PrinterListCarriesDetailsWithoutCredentials) {
    auto& server = testbed::cups_server();
    ASSERT_TRUE(server.add_raw_queue("ListRaw", "socket://user:secret@127.0.0.1:9100"));
    ASSERT_TRUE(server.add_zpl_queue("ListZpl", "file:///dev/null"));
    ASSERT_TRUE(server.set_default("ListZpl"));

    struct Case {
        const char* user_default;  // named in the user's lpoptions
        const char* expected;      // the one printer of the list that is the default
    } cases[] = {
        {nullptr, "ListZpl"},
        {"ListRaw", "ListRaw"},
        {"ListRaw/wide", "ListRaw"},  // an instance is its printer's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user_default ? c.user_default : "no user default");
        server.forget_user_options();
        if (c.user_default) {
            ASSERT_TRUE(name_user_default(server, c.user_default));
        }
        auto printers = tiklon::platform::cups::print_system().list_printers();
        ASSERT_TRUE(printers.ok()) << printers.message();
        for (const auto& printer : *printers) {
            EXPECT_EQ(printer.is_default, printer.name == c.expected) << printer.name;
        }
    }
    server.forget_user_options();

    auto printers = tiklon::platform::cups::print_system().list_printers();
    ASSERT_TRUE(printers.ok()) << printers.message();
    auto find = [&](const std::string& name) {
        return std::find_if(printers->begin(), printers->end(),
                            [&](const tiklon::platform::cups::PrinterInfo& p) { return p.name == name; });
    };
    auto raw = find("ListRaw");
    auto zpl = find("ListZpl");
    ASSERT_NE(raw, printers->end());
    ASSERT_NE(zpl, printers->end());
    EXPECT_EQ(raw->device_uri, "socket://127.0.0.1:9100");
    EXPECT_FALSE(raw->is_default);
    EXPECT_EQ(raw->state, 3);
    EXPECT_EQ(raw->remote, false);
    EXPECT_TRUE(raw->shared.has_value());
    EXPECT_TRUE(zpl->is_default);
    ASSERT_TRUE(zpl->make_and_model.has_value());
    EXPECT_NE(zpl->make_and_model->find("ZPL"), std::string::npos) << *zpl->make_and_model;

    auto names = tiklon::platform::cups::print_system().destination_names();
    ASSERT_TRUE(names.ok()) << names.message();
    EXPECT_NE(std::find(names->begin(), names->end(), "ListRaw"), names->end());
    EXPECT_NE(std::find(names->begin(), names->end(), "ListZpl"), names->end());
}

TEST(PrintSystem, ServerThatIsNotRunningFailsEveryQuery) {
    auto& server = testbed::cups_server();
    testbed::ScopedCupsServerOverride down(server.folder() + "/not-running.sock");
    auto& system = tiklon::platform::cups::print_system();
    auto printers = system.list_printers();
    ASSERT_FALSE(printers.ok());
    EXPECT_EQ(printers.status(), tiklon::platform::cups::kStatusUnavailable);
    EXPECT_FALSE(system.destination_names().ok());
    EXPECT_FALSE(system.open_printer("Anything").ok());
    EXPECT_EQ(system.printer_resolution("Anything"), std::nullopt);
}

}  // namespace
