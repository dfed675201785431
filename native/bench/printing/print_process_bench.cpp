// Whole-process time and peak memory of turning a 4 x 6 in label's PNG data URL into ZPL, each run
// a fresh process (fresh memory, as a print request meets it), at 203, 300 and 600 dpi in one run:
// the print path (each row packed and written into the stream as it is decoded), the whole image
// decoded first, and cupsfilter with the sample ZPL driver on the same PNG. Prints the median of five runs, the ratio of each
// path's time to cupsfilter's, and peak memory beside the packed bitmap's size.
// Run: build-test/bench/printing/tiklon_print_process_bench
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "label_fixture.h"
#include "printing/label_bitmap.h"
#include "protocol_printing/zpl.h"

extern char** environ;

namespace pp = tiklon::protocol_printing;
namespace fs = std::filesystem;
namespace tp = tiklon::printing;

namespace {

constexpr int kRuns = 5;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The child: one label's data URL from `in` to its ZPL stream in `out`, by `how`.
int make_stream(const std::string& how, int dpi, const char* in, const char* out) {
    if (how == "none") return 0;  // the process alone: start-up and libraries
    const std::string url = contents(in);
    const pp::LabelPlacement at{label_fixture::kWidthMm, label_fixture::kHeightMm, 0, 0};
    pp::Stream stream;
    if (how == "rows") {
        auto rows = tp::decode_base64_rows(url, pp::kZpl.dots, false);
        if (!rows) return std::fprintf(stderr, "%s\n", rows.error().c_str()), 1;
        auto built = pp::build_commands(pp::kZpl, **rows, at, dpi, 12);
        if (!built) return std::fprintf(stderr, "%s\n", built.error().c_str()), 1;
        stream = std::move(built).value();
    } else {
        auto image = tp::decode_base64_image(url, {tp::PixelForm::Grey, false});
        if (!image) return std::fprintf(stderr, "%s\n", image.error().c_str()), 1;
        stream = pp::build_zpl_commands(*image, at.width_mm, at.height_mm, 0, 0, dpi, 12);
    }
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
    return 0;
}

struct Figures {
    double ms = 0;        // median wall time
    double peak_mib = 0;  // largest peak resident size of the process and of the children it waited for
    bool ok = true;
};

// Starts `args` with its standard output to `out` and waits for it: its wall time in ms, its
// peak memory in KiB (its own or a waited-for child's, whichever is larger) and whether it exited 0.
Figures spawn_and_wait(char* const* args, const char* out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return Figures{0, 0, false};
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return Figures{ms, double(usage.ru_maxrss), WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// A child started from this large process would count its memory as its own peak until it
// execs, so each run goes through a fresh, small copy of this program that starts the command
// and writes its figures to `figures`.
int measure(const char* figures, const char* out, char* const* command) {
    const Figures f = spawn_and_wait(command, out);
    std::ofstream(figures) << f.ms << ' ' << f.peak_mib << ' ' << f.ok;
    return 0;
}

// Runs `command` kRuns times, its standard output to `out`: the median time and the largest peak.
Figures run(const std::vector<std::string>& command, const fs::path& out, const fs::path& figures, const std::string& self) {
    std::vector<std::string> argv{self, "--measure", figures.string(), out.string()};
    argv.insert(argv.end(), command.begin(), command.end());
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<double> times;
    Figures f;
    for (int i = 0; i < kRuns; ++i) {
        if (!spawn_and_wait(args.data(), "/dev/null").ok) return Figures{0, 0, false};
        Figures one;
        std::ifstream(figures) >> one.ms >> one.peak_mib >> one.ok;
        times.push_back(one.ms);
        f.ok = f.ok && one.ok;
        f.peak_mib = std::max(f.peak_mib, one.peak_mib / 1024.0);
    }
    std::sort(times.begin(), times.end());
    f.ms = times[kRuns / 2];
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--stream") == 0) return make_stream(argv[2], std::atoi(argv[3]), argv[4], argv[5]);
    if (argc > 4 && std::strcmp(argv[1], "--measure") == 0) return measure(argv[2], argv[3], argv + 4);

    const fs::path dir = fs::temp_directory_path() / ("tiklon-print-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string self = fs::canonical("/proc/self/exe").string();
    const std::string ppd = label_fixture::sample_zpl_ppd();
    const bool have_cupsfilter = !ppd.empty() && std::system("command -v cupsfilter >/dev/null 2>&1") == 0;
    const fs::path sink = dir / "out", figures = dir / "figures";

    std::printf("4 x 6 in label, PNG data URL to ZPL, whole process, median of %d runs:\n", kRuns);
    const Figures bare = run({self, "--stream", "none", "0", "-", "-"}, sink, figures, self);
    std::printf("  a process that does nothing: %.1f ms, peak %.1f MiB\n", bare.ms, bare.peak_mib);
    for (const int dpi : label_fixture::kResolutions) {
        const tp::Image image = label_fixture::label_at(dpi);
        const auto png = *tp::encode_png(image);
        const fs::path png_file = dir / "label.png", url_file = dir / "label.url";
        std::ofstream(png_file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        std::ofstream(url_file) << "data:image/png;base64," << tp::encode_base64(png.data(), png.size());
        const double packed_mib = (image.width + 7) / 8 * double(image.height) / (1024.0 * 1024.0);

        const std::string d = std::to_string(dpi);
        const Figures rows = run({self, "--stream", "rows", d, url_file, (dir / "rows.zpl").string()}, sink, figures, self);
        const Figures whole = run({self, "--stream", "whole", d, url_file, (dir / "whole.zpl").string()}, sink, figures, self);
        Figures cups{0, 0, false};
        if (have_cupsfilter) {
            cups = run({"cupsfilter", "-e", "-p", ppd, "-m", "printer/foo", "-o", "media=Custom.101.6x152.4mm", "-o",
                        "Resolution=" + d + "dpi", png_file.string()},
                       dir / "cups.zpl", figures, self);
        }
        const bool same = contents(dir / "rows.zpl") == contents(dir / "whole.zpl");
        std::printf("  %d dpi (%ux%u dots, PNG %zu B, packed bitmap %.2f MiB)%s:\n", dpi, image.width, image.height,
                    png.size(), packed_mib, same ? "" : " STREAMS DIFFER");
        const auto line = [&](const char* name, const Figures& f) {
            if (!f.ok) return (void)std::printf("    %-22s failed\n", name);
            std::printf("    %-22s %7.1f ms  peak %6.1f MiB (%5.1f MiB over a bare process, %4.1f x the bitmap)", name,
                        f.ms, f.peak_mib, f.peak_mib - bare.peak_mib, (f.peak_mib - bare.peak_mib) / packed_mib);
            if (cups.ok) std::printf("  %.2f of cupsfilter", f.ms / cups.ms);
            std::printf("\n");
        };
        line("rows as decoded", rows);
        line("whole image first", whole);
        if (cups.ok) {
            std::printf("    %-22s %7.1f ms  peak %6.1f MiB (cupsfilter and the filters it runs)\n", "cupsfilter",
                        cups.ms, cups.peak_mib);
        } else {
            std::printf("    cupsfilter or the sample ZPL driver is not installed\n");
        }
    }
    fs::remove_all(dir);
    if (!ppd.empty()) fs::remove(ppd);
    return 0;
}
