// Times the printer-language path for a 4 × 6 in label at 203, 300 and 600 dpi: decoding the PNG
// data URL and building each of the four streams, with the stream sizes; then CUPS's own path for
// the same PNG (cupsfilter with the sample ZPL driver) and the ratio of the two. Prints figures;
// a missing cupsfilter or driver only leaves its lines out.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "printing/image.h"
#include "protocol_printing/command_streams.h"

namespace fs = std::filesystem;
namespace tp = tiklon::printing;
namespace pp = tiklon::protocol_printing;

namespace {

constexpr double kWidthMm = 101.6, kHeightMm = 152.4;
constexpr int kResolutions[] = {203, 300, 600};

// A label as the designer renders it: white, with barcode bars, blocks of "text" and a grey logo.
tp::Image label_at(int dpi) {
    const auto w = static_cast<std::uint32_t>(tp::mm_to_dots(kWidthMm, dpi));
    const auto h = static_cast<std::uint32_t>(tp::mm_to_dots(kHeightMm, dpi));
    tp::Image image{w, h, tp::ColorType::Rgba8, std::vector<std::uint8_t>(std::size_t(w) * h * 4, 255)};
    const auto fill = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
                          std::uint8_t grey) {
        for (std::uint32_t y = y0; y < std::min(y1, h); ++y) {
            for (std::uint32_t x = x0; x < std::min(x1, w); ++x) {
                std::uint8_t* p = &image.pixels[(std::size_t(y) * w + x) * 4];
                p[0] = p[1] = p[2] = grey;
            }
        }
    };
    std::mt19937 random(42);
    const std::uint32_t unit = std::max(1, dpi / 100);
    for (std::uint32_t x = w / 10; x < w * 9 / 10;) {  // bars
        const std::uint32_t bar = unit * (1 + random() % 4);
        if (random() % 2) fill(x, h / 20, x + bar, h / 4, 0);
        x += bar;
    }
    for (std::uint32_t line = 0; line < 12; ++line) {  // text lines of glyph-sized blocks
        const std::uint32_t y = h / 3 + line * unit * 14;
        for (std::uint32_t x = w / 12; x < w * 11 / 12; x += unit * 8) {
            if (random() % 6) fill(x, y, x + unit * 6, y + unit * 9, 0);
        }
    }
    fill(w / 3, h * 3 / 4, w * 2 / 3, h * 9 / 10, 96);  // logo
    return image;
}

struct Label {
    std::string data_url;
    std::vector<std::uint8_t> png;
    tp::Image image;
};

const Label& label(int dpi) {
    static std::map<int, Label> labels;
    auto it = labels.find(dpi);
    if (it == labels.end()) {
        Label l;
        l.image = label_at(dpi);
        l.png = *tp::encode_png(l.image);
        l.data_url = "data:image/png;base64," + tp::encode_base64(l.png.data(), l.png.size());
        it = labels.emplace(dpi, std::move(l)).first;
    }
    return it->second;
}

void decode(benchmark::State& state, int dpi) {
    const Label& l = label(dpi);
    for (auto _ : state) benchmark::DoNotOptimize(tp::decode_base64_image(l.data_url));
    state.counters["url_bytes"] = double(l.data_url.size());
    state.counters["dots"] = double(l.image.width) * l.image.height;
}

using Builder = pp::Stream (*)(const tp::Image&, int dpi);

const std::pair<std::string, Builder> kBuilders[] = {
    {"build_zpl", [](const tp::Image& i, int d) { return pp::build_zpl_commands(i, kWidthMm, kHeightMm, 0, 0, d, 12); }},
    {"build_tspl", [](const tp::Image& i, int d) { return *pp::build_tspl_commands(i, kWidthMm, kHeightMm, 0, 0, d, 12); }},
    {"build_epl", [](const tp::Image& i, int d) { return pp::build_epl_commands(i, kWidthMm, kHeightMm, 0, 0, d, 12); }},
    {"build_cpcl", [](const tp::Image& i, int d) { return pp::build_cpcl_commands(i, kHeightMm, 0, 0, d, 12); }},
};

void build(benchmark::State& state, int dpi, Builder builder) {
    const tp::Image& image = label(dpi).image;
    std::size_t size = 0;
    for (auto _ : state) {
        auto stream = builder(image, dpi);
        size = stream.size();
        benchmark::DoNotOptimize(stream);
    }
    state.counters["stream_bytes"] = double(size);
}

// The sample ZPL driver's PPD, written out by the driver daemon; empty when it is not there.
std::string zebra_ppd() {
    static const std::string path = [] {
        const fs::path file = fs::temp_directory_path() / ("tiklon-bench-zebra-" + std::to_string(getpid()) + ".ppd");
        const std::string command = "/usr/lib/cups/daemon/cups-driverd cat drv:///sample.drv/zebra.ppd > '" +
                                    file.string() + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0 || !fs::exists(file) || fs::file_size(file) == 0) {
            return std::string();
        }
        return file.string();
    }();
    return path;
}

void cupsfilter(benchmark::State& state, int dpi) {
    const std::string ppd = zebra_ppd();
    if (ppd.empty() || std::system("command -v cupsfilter >/dev/null 2>&1") != 0) {
        state.SkipWithError("cupsfilter or the sample ZPL driver is not installed");
        return;
    }
    const fs::path dir = fs::temp_directory_path();
    const fs::path png = dir / ("tiklon-bench-" + std::to_string(getpid()) + ".png");
    const fs::path out = dir / ("tiklon-bench-" + std::to_string(getpid()) + ".zpl");
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(label(dpi).png.data()), std::streamsize(label(dpi).png.size()));
    const std::string command = "cupsfilter -e -p '" + ppd + "' -m printer/foo -o media=Custom.101.6x152.4mm" +
                                " -o Resolution=" + std::to_string(dpi) + "dpi '" + png.string() + "' > '" +
                                out.string() + "' 2>/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("cupsfilter failed");
            break;
        }
    }
    if (fs::exists(out)) state.counters["stream_bytes"] = double(fs::file_size(out));
    fs::remove(png);
    fs::remove(out);
}

// Keeps each run's time per iteration (milliseconds) and its stream size.
class Capture : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double ms = 0;
        double bytes = 0;
    };
    std::map<std::string, Figures> runs;

    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.error_occurred) continue;
            Figures& f = runs[run.run_name.function_name];
            f.ms = run.GetAdjustedRealTime();
            if (auto it = run.counters.find("stream_bytes"); it != run.counters.end()) f.bytes = it->second;
        }
        ConsoleReporter::ReportRuns(reports);
    }
};

}  // namespace

int main(int argc, char** argv) {
    for (const int dpi : kResolutions) {
        const std::string at = "/" + std::to_string(dpi) + "dpi";
        benchmark::RegisterBenchmark(("decode_png_data_url" + at).c_str(), decode, dpi)->Unit(benchmark::kMillisecond);
        for (const auto& [name, builder] : kBuilders) {
            benchmark::RegisterBenchmark((name + at).c_str(), [dpi, builder = builder](benchmark::State& s) {
                build(s, dpi, builder);
            })->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("cupsfilter_zpl" + at).c_str(), cupsfilter, dpi)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    Capture capture;
    benchmark::RunSpecifiedBenchmarks(&capture);
    benchmark::Shutdown();

    std::printf("\nPNG data URL to ZPL, ours against cupsfilter with the sample ZPL driver:\n");
    for (const int dpi : kResolutions) {
        const std::string at = "/" + std::to_string(dpi) + "dpi";
        const auto decode_it = capture.runs.find("decode_png_data_url" + at);
        const auto zpl_it = capture.runs.find("build_zpl" + at);
        const auto cups_it = capture.runs.find("cupsfilter_zpl" + at);
        if (decode_it == capture.runs.end() || zpl_it == capture.runs.end() || cups_it == capture.runs.end()) {
            std::printf("  %d dpi: no cupsfilter figures\n", dpi);
            continue;
        }
        const double ours = decode_it->second.ms + zpl_it->second.ms;
        std::printf("  %d dpi: ours %.2f ms, %.0f bytes; cupsfilter %.1f ms, %.0f bytes; time ratio %.1f x\n",
                    dpi, ours, zpl_it->second.bytes, cups_it->second.ms, cups_it->second.bytes,
                    ours > 0 ? cups_it->second.ms / ours : 0.0);
    }
    if (const std::string ppd = zebra_ppd(); !ppd.empty()) fs::remove(ppd);
    return 0;
}
