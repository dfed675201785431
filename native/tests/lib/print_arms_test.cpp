// print_label_protocol as the page calls it: the payload reader, and whole requests through the
// dispatcher to a private print server.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/dispatcher.h"
#include "lib/print_arms.h"
#include "printing/image.h"
#include "protocol_printing/zpl.h"
#include "support/cups_server.h"

namespace tp = tiklon::printing;
namespace pp = tiklon::protocol_printing;
using namespace std::chrono_literals;

namespace {

// Unreadable text records a test failure but does not stop the test. The caller then gets a
// default Json instead of the value of a failed result.
fw::Json parse(const std::string& text) {
    auto json = fw::parse_json(text);
    EXPECT_TRUE(json.ok()) << text;
    return json.ok() ? *json : fw::Json();
}

// The mutex guards answers_ between the code that delivers and the test that waits, whichever
// threads they run on. Answers are kept in order of arrival, and wait_first reads the front one
// without removing it.
class Sink final : public fw::AnswerSink {
public:
    void deliver(bool success, std::string json_text) override {
        std::lock_guard lock(mutex_);
        answers_.push_back({success, std::move(json_text)});
        changed_.notify_all();
    }
    std::pair<bool, std::string> wait_first() {
        std::unique_lock lock(mutex_);
        // The condition is tested before sleeping, so an answer delivered before the wait began is
        // not missed. If 60 s pass without one, the test gets a failed pair with "<no answer>" and
        // does not hang.
        changed_.wait_for(lock, 60s, [&] { return !answers_.empty(); });
        return answers_.empty() ? std::pair{false, std::string("<no answer>")} : answers_.front();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<bool, std::string>> answers_;
};

// Dispatches one call and waits for its answer.
std::pair<bool, std::string> call(const fw::Json& args) {
    auto sink = std::make_shared<Sink>();
    fw::CommandCall c{"print_label_protocol", args, nullptr, nullptr,
                      std::make_shared<fw::Responder>("print_label_protocol", sink)};
    // EXPECT is used because ASSERT can only stand in a function returning void. A refused
    // dispatch therefore still goes on to the wait, which ends by its time limit if nothing
    // answers.
    EXPECT_TRUE(tiklon::lib::dispatch_command(c));
    return sink->wait_first();
}

// The members stand without their outer braces so that a test can add more members or cut some off
// before closing the object. The image text "x,AAAA" is enough for the payload reader, but the
// image loader finds no known format in it.
const std::string kFields =
    R"("printerName":"P","imageData":"x,AAAA","width":50,"height":30,"offsetX":1,"offsetY":2,)"
    R"("copies":1,"protocol":"ZPL")";

// One byte per pixel in row order, so 30 × 20 needs the 600 bytes given, and the pixel at (x, y)
// is at y * 30 + x. The strict bounds make the square 9 × 9: x runs from 11 to 19 and y from 6 to
// 14.
tp::Image label_image() {
    // 30 × 20: a black frame with a grey square inside.
    tp::Image image{30, 20, tp::ColorType::L8, std::vector<std::uint8_t>(600, 255)};
    for (std::uint32_t y = 0; y < 20; ++y) {
        for (std::uint32_t x = 0; x < 30; ++x) {
            if (x == 0 || y == 0 || x == 29 || y == 19) image.pixels[y * 30 + x] = 0;
            if (x > 10 && x < 20 && y > 5 && y < 15) image.pixels[y * 30 + x] = 100;
        }
    }
    return image;
}

// PNG keeps grey values without loss, so the command works on the same pixels as label_image().
// The byte-for-byte comparison of the printed label depends on that.
std::string data_url(const tp::Image& image) {
    auto png = tp::encode_png(image);
    return "data:image/png;base64," + tp::encode_base64(png->data(), png->size());
}

}  // namespace

// The payload may be an object with named members or an array read by position. In the array dpi
// comes before the protocol: the eighth element is the null dpi and the ninth is "TSPL". The extra
// labelName member does not make the object fail, and a null dpi or rotate90 reads as no value.
TEST(PrintArmsPayload, ReadsObjectsAndArrays) {
    auto full = tiklon::lib::read_protocol_print_payload(
        parse("{" + kFields + R"(,"dpi":null,"rotate90":true,"printDepth":15,"labelName":"x"})"));
    ASSERT_TRUE(full.ok()) << full.error();
    EXPECT_EQ(full->printer_name, "P");
    EXPECT_EQ(full->width, 50.0);
    EXPECT_EQ(full->offset_y, 2.0);
    EXPECT_EQ(full->copies, 1);
    EXPECT_EQ(full->dpi, std::nullopt);
    EXPECT_EQ(full->rotate90, true);
    EXPECT_EQ(full->print_depth, 15);

    auto array = tiklon::lib::read_protocol_print_payload(
        parse(R"(["P","x,AAAA",50,30,1,2,3,null,"TSPL",null,7])"));
    ASSERT_TRUE(array.ok()) << array.error();
    EXPECT_EQ(array->copies, 3);
    EXPECT_EQ(array->protocol, "TSPL");
    EXPECT_EQ(array->rotate90, std::nullopt);
    EXPECT_EQ(array->print_depth, 7);
}

TEST(PrintArmsPayload, RefusalDetails) {
    // A wrong type is reported ahead of missing fields: {"copies":2.0} also lacks printerName, yet
    // the error is about copies. The number 2.0 is refused although it is whole, and 3000000000 is
    // beyond the int32 limit of 2147483647. The case built with substr keeps kFields up to offsetY
    // and adds the protocol again, which leaves copies as the missing field. An array must have
    // exactly 11 elements; 10 and 12 get different messages.
    const struct {
        std::string json;
        std::string detail;
    } cases[] = {
        {"{}", "missing field `printerName`"},
        {R"({"printerName":"P","copies":1})", "missing field `imageData`"},
        {"{" + kFields.substr(0, kFields.find(R"(,"copies")")) + R"(,"protocol":"ZPL"})",
         "missing field `copies`"},
        {R"({"width":"50","copies":"3"})", "invalid type: string \"3\", expected int32"},
        {R"({"copies":2.0})", "invalid type: floating point `2.0`, expected int32"},
        {R"({"copies":null})", "invalid type: null, expected int32"},
        {R"({"copies":3000000000})", "invalid value: integer `3000000000`, expected int32"},
        {R"({"dpi":"203"})", "invalid type: string \"203\", expected int32"},
        {R"({"rotate90":1})", "invalid type: integer `1`, expected a boolean"},
        {R"({"width":null})", "invalid type: null, expected double"},
        {R"(["P","x,AAAA",50,30,1,2,3,null,"TSPL",null])",
         "invalid length 10, expected struct ProtocolPrintPayload with 11 elements"},
        {R"(["P","x,AAAA",50,30,1,2,3,null,"TSPL",null,7,8])",
         "invalid length 12, expected fewer elements in array"},
        {R"("payload")", "invalid type: string \"payload\", expected struct ProtocolPrintPayload"},
    };
    for (const auto& c : cases) {
        auto read = tiklon::lib::read_protocol_print_payload(parse(c.json));
        ASSERT_FALSE(read.ok()) << c.json;
        EXPECT_EQ(read.error(), c.detail) << c.json;
    }
}

// The three cases stop at successive stages: no payload key, a payload without its fields, and a
// complete payload whose image cannot be decoded. Answers are compared as JSON text, hence the
// quotes inside the expected strings.
TEST(PrintArms, RefusalsAndDecodeFailuresAnswerBeforePrinting) {
    const struct {
        std::string args;
        std::string answer;
    } cases[] = {
        {"{}", "\"invalid args `payload` for command `print_label_protocol`: command "
               "print_label_protocol missing required key payload\""},
        {R"({"payload":{}})", "\"invalid args `payload` for command `print_label_protocol`: "
                              "missing field `printerName`\""},
        {R"({"payload":{)" + kFields + "}}",
         "\"Image Load Error: The image format could not be determined\""},
    };
    for (const auto& c : cases) {
        const auto [success, answer] = call(parse(c.args));
        EXPECT_FALSE(success) << c.args;
        EXPECT_EQ(answer, c.answer) << c.args;
    }
}

TEST(PrintArms, EveryCopyReachesThePrinterByteForByte) {
    auto& server = testbed::cups_server();
    ASSERT_TRUE(server.running());
    // The printer has to exist before the queue, because the queue is created with its address.
    testbed::LoopbackPrinter printer;
    ASSERT_TRUE(server.add_raw_queue("LabelZpl", printer.uri()));

    // Starting from kFields keeps size, offsets and protocol the same as in the expected commands
    // below; the printer, image and number of copies are replaced.
    fw::Json payload = parse("{" + kFields + "}");
    payload["printerName"] = "LabelZpl";
    payload["imageData"] = data_url(label_image());
    payload["copies"] = 3;
    const auto [success, answer] = call(fw::Json{{"payload", payload}});
    ASSERT_TRUE(success) << answer;
    EXPECT_EQ(answer, "null");

    // Three copies arrive as three jobs of their own, not as one job with a copy count.
    const auto jobs = server.wait_for_jobs("LabelZpl", 3);
    ASSERT_EQ(jobs.size(), 3u);
    for (const auto& job : jobs) {
        EXPECT_EQ(job.name, "Label Designer Print");
        EXPECT_EQ(job.state, "completed");
    }
    // Size and offsets repeat the values of kFields. That payload has neither dpi nor printDepth,
    // so the closing 203 and 12 have to match what the command uses when both are absent.
    const auto expected = pp::build_zpl_commands(label_image(), 50, 30, 1, 2, 203, 12);
    const auto documents = printer.wait_for_documents(3);
    ASSERT_EQ(documents.size(), 3u);
    for (const auto& document : documents) {
        EXPECT_EQ(document, std::string(expected.begin(), expected.end()));
    }
}

// The server runs and the image is a good one, so the call gets past decoding and the failure
// comes from opening the named printer.
TEST(PrintArms, AnUnknownPrinterAnswersTheOpenFailure) {
    ASSERT_TRUE(testbed::cups_server().running());
    fw::Json payload = parse("{" + kFields + "}");
    payload["printerName"] = "No Such Printer";
    payload["imageData"] = data_url(label_image());
    const auto [success, answer] = call(fw::Json{{"payload", payload}});
    EXPECT_FALSE(success);
    EXPECT_EQ(answer, "\"Failed to open printer 'No Such Printer' (Error code: 0x406)\"");
}
