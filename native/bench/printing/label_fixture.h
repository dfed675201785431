// A 4 x 6 in label as the designer renders it, at a given resolution, shared by the print benchmarks.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "printing/image.h"

namespace label_fixture {

namespace tp = tiklon::printing;
namespace fs = std::filesystem;

inline constexpr double kWidthMm = 101.6, kHeightMm = 152.4;
inline constexpr int kResolutions[] = {203, 300, 600};

// A label as the designer renders it: white, with barcode bars, blocks of "text" and a grey logo.
inline tp::Image label_at(int dpi) {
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

// The sample ZPL driver's PPD, written out once by CUPS's driver daemon (the caller removes it);
// empty when the driver or the daemon is not installed.
inline std::string sample_zpl_ppd() {
    static const std::string path = [] {
        const fs::path file = fs::temp_directory_path() / ("tiklon-bench-zpl-" + std::to_string(getpid()) + ".ppd");
        const std::string command = "/usr/lib/cups/daemon/cups-driverd cat drv:///sample.drv/zebra.ppd > '" +
                                    file.string() + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0 || !fs::exists(file) || fs::file_size(file) == 0) {
            return std::string();
        }
        return file.string();
    }();
    return path;
}

}  // namespace label_fixture
