/*
 * Checks how raw printer bytes are sent as a print job, first against a fake printing layer and
 * then against a real CUPS server. In the fake half, the system and the queue it opens write into
 * one shared Recorder, which also tells them which step to fail; the tests then compare the
 * recorded order of calls, the bytes and the paper. In the CUPS half, queues forward to a loopback
 * printer, and the tests look at what arrived, which paper the job carried and whether the user's
 * own printer settings stayed unchanged.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "printing_win/raw_job.h"
#include "support/cups_server.h"

namespace tw = tiklon::printing_win;

namespace {

// Write and ShortWrite differ in kind: Write returns a failure, while ShortWrite returns success
// with a count one byte too small, so the job has to compare the count itself.
enum class Step { None, Open, CreateJob, StartDocument, Write, ShortWrite, Finish };

// Records what a RAW job asks of the printing layer and fails the chosen step.
struct Recorder {
    Step fail = Step::None;
    std::vector<std::string> calls;
    // Kept apart from the calls, which hold only the word "media" and not the sizes.
    std::vector<tiklon::platform::cups::LabelMedia> media;
    std::string bytes;
};

// Holds the Recorder by reference, so the record can still be read once the job has destroyed its
// queue. The Recorder must outlive both the queue and the system.
class FakeQueue final : public tiklon::platform::cups::PrintQueue {
public:
    FakeQueue(std::string name, Recorder& r) : name_(std::move(name)), r_(r) {}
    const std::string& name() const override { return name_; }
    void apply_label_media(const tiklon::platform::cups::LabelMedia& media) override {
        r_.calls.push_back("media");
        r_.media.push_back(media);
    }
    tiklon::platform::cups::PrinterCapabilities capabilities() override { return {}; }
    bool has_driver() override { return false; }  // a raw queue: the RAW job never asks
    tiklon::platform::cups::PrintResult<int> create_job(const std::string& title,
                                          const tiklon::platform::cups::JobOptions&) override {
        // As in the other steps, the call is logged before the failure is decided, so a failing
        // step still shows up as the last call.
        r_.calls.push_back("create " + title);
        if (r_.fail == Step::CreateJob) return tiklon::platform::cups::PrintFailure{0x40A, "busy"};
        // An arbitrary job number that comes back in "start 17" and "cancel 17", which proves that
        // the job passes on the number it was given.
        return 17;
    }
    tiklon::platform::cups::PrintResult<void> start_document(int job, const std::string& name,
                                               tiklon::platform::cups::DocumentFormat format) override {
        r_.calls.push_back("start " + std::to_string(job) + " " + name +
                           (format == tiklon::platform::cups::DocumentFormat::Raw ? " raw" : " png"));
        if (r_.fail == Step::StartDocument) return tiklon::platform::cups::PrintFailure{0x500, "down"};
        return {};
    }
    tiklon::platform::cups::PrintResult<std::size_t> write_document(std::string_view bytes) override {
        r_.calls.push_back("write");
        if (r_.fail == Step::Write) return tiklon::platform::cups::PrintFailure{0x1F, "broken pipe"};
        // Appended, so a stream sent in several writes would still add up to the whole. A short
        // write stores every byte and only the returned count is lower, 7 for the 8 of kStream;
        // the subtraction needs a non-empty write.
        r_.bytes += bytes;
        return r_.fail == Step::ShortWrite ? bytes.size() - 1 : bytes.size();
    }
    tiklon::platform::cups::PrintResult<void> finish_document() override {
        r_.calls.push_back("finish");
        if (r_.fail == Step::Finish) return tiklon::platform::cups::PrintFailure{0x503, "gone"};
        return {};
    }
    void cancel_job(int job) override { r_.calls.push_back("cancel " + std::to_string(job)); }

private:
    std::string name_;
    Recorder& r_;
};

class FakeSystem final : public tiklon::platform::cups::PrintSystem {
public:
    explicit FakeSystem(Recorder& r) : r_(r) {}
    tiklon::platform::cups::PrintResult<std::unique_ptr<tiklon::platform::cups::PrintQueue>> open_printer(
        const std::string& name) override {
        r_.calls.push_back("open " + name);
        if (r_.fail == Step::Open) return tiklon::platform::cups::PrintFailure{tiklon::platform::cups::kStatusNotFound, "no"};
        // The caller owns the queue, while the queue shares this system's Recorder.
        return std::unique_ptr<tiklon::platform::cups::PrintQueue>(new FakeQueue(name, r_));
    }
    // This lookup and the two after it answer with nothing and are not logged, so a job that used
    // them would not show in the recorded calls.
    tiklon::platform::cups::PrintResult<std::vector<tiklon::platform::cups::PrinterInfo>> list_printers() override {
        return std::vector<tiklon::platform::cups::PrinterInfo>{};
    }
    tiklon::platform::cups::PrintResult<std::vector<std::string>> destination_names() override {
        return std::vector<std::string>{};
    }
    std::optional<int> printer_resolution(const std::string&) override { return std::nullopt; }

private:
    Recorder& r_;
};

// Eight bytes with a zero in the middle: code that took them for a C string would stop after
// "^XA". The length also gives the 8 and 7 in the short write's error text.
const std::vector<std::uint8_t> kStream = {'^', 'X', 'A', 0, 0xFF, '^', 'X', 'Z'};

}  // namespace

// Sides are rounded to tenths of a millimetre and kept within 10 to 32767. For example, 1.05 mm is
// 10.5 tenths and gives 11, 0.3 mm gives 3 and is raised to 10, and 4000 mm gives 40000 and is cut
// to 32767. Negative and NaN sides also end at 10.
TEST(RawJobLabelMedia, SidesInTenthsAtLeastOneMillimetre) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double w, h;
        int wt, ht;
    } cases[] = {
        {50.4, 30.5, 504, 305}, {50.8, 25.4, 508, 254}, {0.3, 0, 10, 10},
        {-5, nan, 10, 10},      {4000, 1e300, 32767, 32767}, {0.15, 1.05, 10, 11},
    };
    for (const auto& c : cases) {
        const auto media = tw::label_media(c.w, c.h, false);
        EXPECT_EQ(media.width_tenths, c.wt) << c.w;
        EXPECT_EQ(media.height_tenths, c.ht) << c.h;
    }
}

// Landscape holds only when the width is greater than the height, so a square label is not
// landscape, and neither is one with a NaN width, since comparisons with NaN are false.
TEST(RawJob, SendsOneRawDocumentOnTheLabelPaper) {
    const struct {
        double w, h;
        bool landscape;
    } sizes[] = {{100, 50, true}, {50, 100, false}, {50, 50, false},
                 {std::numeric_limits<double>::quiet_NaN(), 5, false}};
    for (const auto& size : sizes) {
        Recorder r;
        FakeSystem system(r);
        auto sent = tw::send_raw_print_job(system, " Zebra ", kStream, size.w, size.h);
        ASSERT_TRUE(sent.ok()) << sent.error();
        // The paper must be applied before the job is created. The printer name goes through
        // untrimmed: "open  Zebra " has one space from the log text and one from the name.
        EXPECT_EQ(r.calls, (std::vector<std::string>{
                               "open  Zebra ", "media", "create Label Designer Print",
                               "start 17 Label Designer Print raw", "write", "finish"}));
        EXPECT_EQ(r.bytes, std::string(kStream.begin(), kStream.end()));
        ASSERT_EQ(r.media.size(), 1u);
        EXPECT_EQ(r.media[0].landscape, size.landscape) << size.w << " x " << size.h;
    }
}

// A cancel is expected only once a job number exists, so a failed open or create ends with that
// call itself. A failed finish is still followed by a cancel.
TEST(RawJob, AFailedStepAnswersItsTextAndLeavesNoJob) {
    const struct {
        Step step;
        std::string error;
        std::string last_call;
    } cases[] = {
        {Step::Open, "Failed to open printer 'Zebra' (Error code: 0x406)", "open Zebra"},
        {Step::CreateJob, "Failed to start print job (Error code: 0x40A)",
         "create Label Designer Print"},
        {Step::StartDocument, "Failed to start print page (Error code: 0x500)", "cancel 17"},
        {Step::Write, "Failed to write to printer (Error code: 0x1F)", "cancel 17"},
        {Step::ShortWrite, "Incomplete data write: Expected 8 bytes, actually wrote 7 bytes",
         "cancel 17"},
        {Step::Finish, "Failed to end print job (Error code: 0x503)", "cancel 17"},
    };
    for (const auto& c : cases) {
        Recorder r;
        r.fail = c.step;
        FakeSystem system(r);
        auto sent = tw::send_raw_print_job(system, "Zebra", kStream, 50, 30);
        ASSERT_FALSE(sent.ok());
        EXPECT_EQ(sent.error(), c.error);
        EXPECT_EQ(r.calls.back(), c.last_call) << c.error;
        // Every document that was started is cancelled, never finished.
        if (c.step != Step::Finish) {
            EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "finish"), 0) << c.error;
        }
    }
}

TEST(RawJobOnCups, TheStreamReachesThePrinterOnTheLabelPaper) {
    auto& server = testbed::cups_server();
    ASSERT_TRUE(server.running());
    testbed::LoopbackPrinter printer;
    ASSERT_TRUE(server.add_raw_queue("RawJobQueue", printer.uri()));

    auto sent = tw::send_raw_print_job("RawJobQueue", kStream, 50.8, 25.4);
    ASSERT_TRUE(sent.ok()) << sent.error();
    // Sending returns before the job has necessarily been processed, so the job and the document
    // are waited for.
    const auto jobs = server.wait_for_jobs("RawJobQueue", 1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].name, "Label Designer Print");
    EXPECT_EQ(jobs[0].state, "completed");
    EXPECT_EQ(printer.wait_for_documents(1), (std::vector<std::string>{{kStream.begin(), kStream.end()}}));
    // The job carries the label's paper, landscape since it is wider than long; the user's
    // settings for the printer stay as they were.
    EXPECT_EQ(server.job_paper(jobs[0].id), std::make_pair(std::string("Custom.50.8x25.4mm"), std::string("4")));
    const auto options = server.run("lpoptions -p RawJobQueue");
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->find("media="), std::string::npos) << *options;
}

TEST(RawJobOnCups, PrintsAtTheSameTimeLeaveTheUsersSettingsAlone) {
    auto& server = testbed::cups_server();
    ASSERT_TRUE(server.running());
    testbed::LoopbackPrinter printer;
    for (const char* name : {"TwinA", "TwinB", "TwinOther"}) ASSERT_TRUE(server.add_raw_queue(name, printer.uri()));
    // Starts from empty user options, so that the snapshot below consists of what the next three
    // commands set.
    server.forget_user_options();
    ASSERT_TRUE(server.run("lpoptions -d TwinOther"));
    ASSERT_TRUE(server.run("lpoptions -p TwinOther -o cpi=12"));
    ASSERT_TRUE(server.run("lpoptions -p TwinA -o lpi=8"));
    const std::string before = server.user_options();
    // Guards the later comparison: if the snapshot were empty, finding it unchanged would prove
    // nothing.
    ASSERT_NE(before.find("Default TwinOther"), std::string::npos) << before;

    // Rounds of two prints at once, on two printers and on one, each with a size of its own.
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        // Even rounds pair TwinA with TwinB, odd rounds send both prints to TwinA. Over 8 rounds
        // TwinA gets 8 + 4 = 12 jobs and TwinB gets 4, 16 together.
        const char* second = round % 2 ? "TwinA" : "TwinB";
        std::thread a([&] { EXPECT_TRUE(tw::send_raw_print_job("TwinA", kStream, 50, 30).ok()); });
        std::thread b([&] { EXPECT_TRUE(tw::send_raw_print_job(second, kStream, 40, 60).ok()); });
        // Both threads use this round's variables by reference, so they must be joined before the
        // round ends.
        a.join();
        b.join();
    }
    const auto jobs_a = server.wait_for_jobs("TwinA", kRounds + kRounds / 2);
    const auto jobs_b = server.wait_for_jobs("TwinB", kRounds / 2);
    EXPECT_EQ(jobs_a.size() + jobs_b.size(), 2u * kRounds);

    EXPECT_EQ(server.user_options(), before);
    const auto shown = server.run("lpstat -d");
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->ends_with(" TwinOther\n")) << *shown;
    // TwinB receives only the 40 x 60 prints, so each of its jobs has one known paper. TwinA
    // receives both sizes in no fixed order and is checked by count alone.
    for (const auto& job : jobs_b) {
        EXPECT_EQ(server.job_paper(job.id).first, "Custom.40x60mm");
    }
    server.forget_user_options();
}

TEST(RawJobOnCups, PrintersThatCannotBeReached) {
    ASSERT_TRUE(testbed::cups_server().running());
    auto unknown = tw::send_raw_print_job("No Such Queue", kStream, 50, 30);
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error(), "Failed to open printer 'No Such Queue' (Error code: 0x406)");

    // Lasts until the end of the test, so the unknown queue, which needs the running server to
    // answer, has to be tried first.
    testbed::ScopedCupsServerOverride down(testbed::cups_server().folder() + "/not-running.sock");
    auto no_server = tw::send_raw_print_job("RawJobQueue", kStream, 50, 30);
    ASSERT_FALSE(no_server.ok());
    // Searching backwards from position 0 tests for a prefix; the error code after "0x" is left
    // open.
    EXPECT_EQ(no_server.error().rfind("Failed to open printer 'RawJobQueue' (Error code: 0x", 0), 0u)
        << no_server.error();
}
