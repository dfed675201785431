// Resident memory of a burst of page prints: N calls at once of print_label_protocol (protocol
// "windows_printing"), print_raw_image and print_raw_image_cross_platform, in turn, each carrying
// the same large 16-bit RGBA PNG, through the dispatcher as the program runs them, to a PNG page
// queue of a private print server whose device is a file. Each burst runs in a fresh process and
// prints its resident memory before the burst, its peak during it, and what stays after the last
// answer, with the decoders' shared budget as built and without it, and with and without handing
// freed memory back after large requests. Never fails.
// Run: build-test/bench/printing/tiklon_concurrent_prints_bench [side in pixels] [N ...]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "framework/command.h"
#include "framework/json.h"
#include "lib/dispatcher.h"
#include "lib/hand_back.h"
#include "printing/image.h"
#include "printing/image_files.h"
#include "printing/process_budget.h"
#include "support/cups_server.h"
#include "support/dispatch_call.h"

namespace fs = std::filesystem;
namespace tp = tiklon::printing;
using image_files::Bytes;

namespace {

constexpr const char* kQueue = "BenchPage";
constexpr int kQueueDpi = 203;  // the PNG page printer's resolution

// A side x side 16-bit RGBA label: white, with a band of noise (what keeps the file near 8 MB)
// and black bars, compressed a row at a time so that the raw rows are never held whole.
Bytes label_png(std::uint32_t side) {
    const std::size_t row_bytes = 1 + std::size_t{side} * 8;
    const std::uint32_t noise_rows = static_cast<std::uint32_t>(std::min<std::size_t>(side, 7'500'000 / row_bytes));
    std::mt19937 random(7);
    z_stream z{};
    deflateInit(&z, 6);
    Bytes idat, row(row_bytes), buffer(1 << 16);
    for (std::uint32_t y = 0; y < side; ++y) {
        row[0] = 0;
        const bool noise = y >= side / 4 && y < side / 4 + noise_rows;
        const bool bar = (y / 64) % 5 == 0;
        for (std::uint32_t x = 0; x < side; ++x) {
            std::uint8_t* p = &row[1 + std::size_t{x} * 8];
            const std::uint8_t v = noise ? static_cast<std::uint8_t>(random()) : bar && (x / 64) % 3 == 0 ? 0 : 0xFF;
            for (int s = 0; s < 6; ++s) p[s] = noise ? static_cast<std::uint8_t>(random()) : v;
            p[6] = p[7] = 0xFF;  // opaque
        }
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            idat.insert(idat.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    image_files::put_u32(ihdr, side);
    image_files::put_u32(ihdr, side);
    ihdr.insert(ihdr.end(), {16, 6, 0, 0, 0});
    image_files::chunk(out, "IHDR", ihdr);
    image_files::chunk(out, "IDAT", idat);
    image_files::chunk(out, "IEND", {});
    return out;
}

// Kilobytes of /proc/self/status's line `field` (VmRSS, VmHWM).
long status_kib(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, n, field) == 0 && line[n] == ':') return std::atol(line.c_str() + n + 1);
    }
    return -1;
}

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The argument body of the `i`th call of the burst, as the page sends it.
std::string call_body(int i, const std::string& url, double mm, std::string& command) {
    const std::string size = std::to_string(mm);
    switch (i % 3) {
        case 0:
            command = "print_label_protocol";
            return R"({"payload":{"printerName":")" + std::string(kQueue) + R"(","imageData":")" + url +
                   R"(","width":)" + size + R"(,"height":)" + size +
                   R"(,"offsetX":0,"offsetY":0,"copies":1,"protocol":"windows_printing","dpi":203}})";
        default:
            command = i % 3 == 1 ? "print_raw_image" : "print_raw_image_cross_platform";
            return R"({"printerName":")" + std::string(kQueue) + R"(","imageBase64":")" + url + R"(","labelWidthMm":)" +
                   size + R"(,"labelHeightMm":)" + size + R"(,"offsetXMm":0,"offsetYMm":0,"dpi":203})";
    }
}

// The child: one burst of `n` calls; writes "before peak after seconds failures" to `figures`.
int burst(int n, const char* url_file, double mm, bool budget, bool hand_back, const char* figures) {
    if (!budget) tp::ProcessBudget::shared().set_capacity(tp::ProcessBudget::kUnlimited);
    tiklon::lib::set_hand_back(hand_back);
    const std::string url = contents(url_file);
    const long before = status_kib("VmRSS");
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::shared_ptr<testbed::WaitingSink>> sinks;
    for (int i = 0; i < n; ++i) {
        // As the window's thread does: the body's text parsed, the call handed to the dispatcher.
        std::string command;
        std::string text = call_body(i, url, mm, command);
        auto body = fw::parse_json(text);
        auto sink = std::make_shared<testbed::WaitingSink>();
        fw::CommandCall call{command, std::move(*body), nullptr, nullptr, std::make_shared<fw::Responder>(command, sink),
                             {}, text.size()};
        text = std::string();
        if (!tiklon::lib::dispatch_command(call)) return 1;
        sinks.push_back(sink);
    }
    int failures = 0;
    std::string first_failure;
    for (auto& sink : sinks) {
        const auto answer = sink->wait();
        if (answer.json != "null") {
            if (!failures++) first_failure = answer.json;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sinks.clear();
    // The blocking pool's threads free what they held a moment after they answered.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::ofstream(figures) << before << ' ' << status_kib("VmHWM") << ' ' << status_kib("VmRSS") << ' ' << seconds
                           << ' ' << tiklon::lib::handed_back_milliseconds() << ' ' << tp::ProcessBudget::shared().peak() << ' '
                           << failures << ' ' << first_failure;
    return 0;
}

struct Figures {
    long before = 0, peak = 0, after = 0;
    double seconds = 0;
    double handing_back_ms = 0;
    std::uint64_t budget_peak = 0;
    int failures = -1;
    std::string failure;
};

Figures run_burst(const std::string& self, int n, const fs::path& url_file, double mm, bool budget, bool hand_back,
                  const fs::path& figures) {
    fs::remove(figures);
    const pid_t child = fork();
    if (child == 0) {
        const std::string count = std::to_string(n), size = std::to_string(mm);
        execl(self.c_str(), self.c_str(), "--burst", count.c_str(), url_file.c_str(), size.c_str(), budget ? "1" : "0",
              hand_back ? "1" : "0", figures.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Figures f;
    std::ifstream in(figures);
    in >> f.before >> f.peak >> f.after >> f.seconds >> f.handing_back_ms >> f.budget_peak >> f.failures;
    std::getline(in, f.failure);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 8 && std::strcmp(argv[1], "--burst") == 0) {
        return burst(std::atoi(argv[2]), argv[3], std::atof(argv[4]), argv[5][0] == '1', argv[6][0] == '1', argv[7]);
    }
    const std::uint32_t side = argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : 6000;
    std::vector<int> counts;
    for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {1, 4, 20};

    auto& server = testbed::cups_server();
    if (!server.running() || !server.add_png_page_queue(kQueue, server.file_uri("page.png"))) {
        std::printf("no private print server: nothing measured\n");
        return 0;
    }
    const fs::path dir = fs::temp_directory_path() / ("tiklon-burst-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const Bytes png = label_png(side);
    const fs::path url_file = dir / "label.url";
    std::ofstream(url_file) << "data:image/png;base64," << tp::encode_base64(png.data(), png.size());
    // The label's size at the queue's resolution: the page is as large as the image.
    const double mm = side * 25.4 / kQueueDpi;
    const std::string self = fs::canonical("/proc/self/exe").string();

    std::printf("%u x %u 16-bit RGBA PNG, %.1f MB (argument %.1f MB), on a %.0f x %.0f mm label at %d dpi;\n"
                "decoders' shared budget %llu MiB; resident memory in MiB of a fresh process per burst\n\n",
                side, side, png.size() / 1e6, fs::file_size(url_file) / 1e6, mm, mm, kQueueDpi,
                static_cast<unsigned long long>(tp::kProcessDecodeBytes >> 20));
    std::printf("%6s  %-8s %-9s %8s %8s %8s %8s %10s %12s  %s\n", "prints", "budget", "hand back", "before", "peak",
                "after", "seconds", "handing ms", "budget peak", "answers");
    for (const int n : counts) {
        for (const bool budget : {false, true}) {
            for (const bool hand_back : {false, true}) {
                const Figures f = run_burst(self, n, url_file, mm, budget, hand_back, dir / "figures");
                std::printf("%6d  %-8s %-9s %8.0f %8.0f %8.0f %8.2f %10.1f %12.0f  ", n, budget ? "1 GiB" : "none",
                            hand_back ? "yes" : "no", f.before / 1024.0, f.peak / 1024.0, f.after / 1024.0, f.seconds,
                            f.handing_back_ms, f.budget_peak / 1048576.0);
                if (f.failures == 0) std::printf("all null\n");
                else std::printf("%d failed:%s\n", f.failures, f.failure.c_str());
                std::fflush(stdout);
            }
        }
    }
    fs::remove_all(dir);
    return 0;
}
