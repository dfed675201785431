// Times the printer-language path for a 4 × 6 in label at 203, 300 and 600 dpi, in this process
// (memory already touched): decoding the PNG data URL whole, building each of the four streams
// from the decoded image, with the stream sizes, and the print path's one pass from data URL to
// ZPL; then CUPS's own path for the same PNG (cupsfilter with the sample ZPL driver) and the ratio
// of the two. The whole-process figures are print_process_bench's. Prints figures;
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

#include "label_fixture.h"
#include "printing/image.h"
#include "printing/label_bitmap.h"
#include "protocol_printing/cpcl.h"
#include "protocol_printing/epl.h"
#include "protocol_printing/tspl.h"
#include "protocol_printing/zpl.h"

namespace fs = std::filesystem;
namespace tp = tiklon::printing;
namespace pp = tiklon::protocol_printing;

namespace {

using label_fixture::kHeightMm;
using label_fixture::kResolutions;
using label_fixture::kWidthMm;
using label_fixture::label_at;

// One label in three forms, each made from the one before: image, then PNG, then data URL. All
// benchmarks of a resolution thus work on the same picture.
struct Label {
    std::string data_url;
    std::vector<std::uint8_t> png;
    tp::Image image;
};

// Builds a resolution's label on first use and keeps it. References into a std::map stay valid as
// others are added, so callers may hold on to theirs. The map has no lock, so calls must come from
// one thread. Benchmarks call this before their timed loop, or the first would also time the
// rendering and PNG encoding.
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
    // Width times height, about 989,000 at 203 dpi (812 x 1218).
    state.counters["dots"] = double(l.image.width) * l.image.height;
}

// The print path: the data URL's rows packed into the ZPL bitmap as they are decoded, then its stream.
void zpl_in_one_pass(benchmark::State& state, int dpi) {
    const Label& l = label(dpi);
    const pp::LabelPlacement at{kWidthMm, kHeightMm, 0, 0};
    for (auto _ : state) {
        // Decoding stays inside the loop because the figure is for the whole way from URL to
        // stream. The packing rule and the builder must both come from kZpl, and the last argument
        // matches the one in kBuilders.
        auto bitmap = tp::decode_base64_bitmap(l.data_url, pp::kZpl.dots, false);
        benchmark::DoNotOptimize(pp::build_commands(pp::kZpl, *bitmap, at, dpi, 12));
    }
}

using Builder = pp::Stream (*)(const tp::Image&, int dpi);

// The lambdas give four different argument lists one signature; they capture nothing, so they
// convert to plain function pointers. The names become benchmark names, and main looks up
// "build_zpl" by its text.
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

void cupsfilter(benchmark::State& state, int dpi) {
    const std::string ppd = label_fixture::sample_zpl_ppd();
    // A skipped run reaches Capture as an error and is not kept, which is how main knows to print
    // that there are no cupsfilter figures.
    if (ppd.empty() || std::system("command -v cupsfilter >/dev/null 2>&1") != 0) {
        state.SkipWithError("cupsfilter or the sample ZPL driver is not installed");
        return;
    }
    const fs::path dir = fs::temp_directory_path();
    const fs::path png = dir / ("tiklon-bench-" + std::to_string(getpid()) + ".png");
    const fs::path out = dir / ("tiklon-bench-" + std::to_string(getpid()) + ".zpl");
    // The temporary stream closes at the end of this statement, so the PNG is complete on disk
    // before cupsfilter reads it.
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(label(dpi).png.data()), std::streamsize(label(dpi).png.size()));
    // The media size is written out as text and must be kept equal to kWidthMm and kHeightMm, or
    // the two paths would render different labels.
    const std::string command = "cupsfilter -e -p '" + ppd + "' -m printer/foo -o media=Custom.101.6x152.4mm" +
                                " -o Resolution=" + std::to_string(dpi) + "dpi '" + png.string() + "' > '" +
                                out.string() + "' 2>/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            // SkipWithError does not leave the loop by itself, so the break is needed.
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
    // Keyed by the registered name alone, such as "cupsfilter_zpl/203dpi". The iteration and
    // real-time suffixes of the full name are not part of function_name, so main can find the runs
    // without them.
    std::map<std::string, Figures> runs;

    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& run : reports) {
            if (run.error_occurred) continue;
            Figures& f = runs[run.run_name.function_name];
            // The time comes in the unit the benchmark was registered with. It is milliseconds
            // only because every registration in main sets that unit.
            f.ms = run.GetAdjustedRealTime();
            // A run without this counter keeps 0 bytes. zpl_in_one_pass is one, so main takes the
            // stream size from build_zpl.
            if (auto it = run.counters.find("stream_bytes"); it != run.counters.end()) f.bytes = it->second;
        }
        // Passing the reports on keeps the usual console table.
        ConsoleReporter::ReportRuns(reports);
    }
};

}  // namespace

int main(int argc, char** argv) {
    for (const int dpi : kResolutions) {
        const std::string at = "/" + std::to_string(dpi) + "dpi";
        benchmark::RegisterBenchmark(("decode_png_data_url" + at).c_str(), decode, dpi)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("zpl_in_one_pass" + at).c_str(), zpl_in_one_pass, dpi)->Unit(benchmark::kMillisecond);
        for (const auto& [name, builder] : kBuilders) {
            // The init capture copies the pointer; capturing a structured binding by its plain
            // name is not allowed before C++20.
            benchmark::RegisterBenchmark((name + at).c_str(), [dpi, builder = builder](benchmark::State& s) {
                build(s, dpi, builder);
            })->Unit(benchmark::kMillisecond);
        }
        // The work happens in other processes, whose CPU time is not counted here, so wall time is
        // used. Three fixed runs keep the slow command from being repeated many times.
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
        const auto pass_it = capture.runs.find("zpl_in_one_pass" + at);
        const auto zpl_it = capture.runs.find("build_zpl" + at);
        const auto cups_it = capture.runs.find("cupsfilter_zpl" + at);
        // Any of the three may be absent, through a skipped run or a benchmark filter on the
        // command line.
        if (pass_it == capture.runs.end() || zpl_it == capture.runs.end() || cups_it == capture.runs.end()) {
            std::printf("  %d dpi: no cupsfilter figures\n", dpi);
            continue;
        }
        const double ours = pass_it->second.ms;
        // The ratio is cupsfilter's time over ours: 200 ms against 5 ms prints 40.0 x.
        std::printf("  %d dpi: ours %.2f ms, %.0f bytes; cupsfilter %.1f ms, %.0f bytes; time ratio %.1f x\n",
                    dpi, ours, zpl_it->second.bytes, cups_it->second.ms, cups_it->second.bytes,
                    ours > 0 ? cups_it->second.ms / ours : 0.0);
    }
    // This has to stay the last use of the PPD: the function remembers its path and would go on
    // returning it after the file is removed.
    if (const std::string ppd = label_fixture::sample_zpl_ppd(); !ppd.empty()) fs::remove(ppd);
    return 0;
}
