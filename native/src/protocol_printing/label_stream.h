// What a printer language's builder writes with: the stream, where the label's graphic goes, and
// a writer of ASCII commands, locale-independent numbers, raw bytes and hex text.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "framework/result.h"
#include "printing/label_bitmap.h"

namespace tiklon::protocol_printing {

using Stream = std::vector<std::uint8_t>;

// Where the label's graphic goes: label size and the image's offset, in millimetres.
struct LabelPlacement {
    double width_mm = 0;  // not written by CPCL
    double height_mm = 0;
    double offset_x_mm = 0;
    double offset_y_mm = 0;
};

// Dots below 0 are written as 0.
inline std::int32_t clamped(std::int32_t dots) { return std::max(dots, 0); }

// Appends ASCII text and locale-independent numbers to a stream.
class StreamWriter {
public:
    explicit StreamWriter(std::size_t reserve) { out_.reserve(reserve); }

    StreamWriter& text(std::string_view s) {
        out_.insert(out_.end(), s.begin(), s.end());
        return *this;
    }
    template <class Int>
    StreamWriter& num(Int n) {
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
        out_.insert(out_.end(), buf, end);
        return *this;
    }
    // Fixed point with two decimals, rounded from the double's exact value.
    StreamWriter& mm(double v) {
        char buf[400];
        const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
        out_.insert(out_.end(), buf, res.ptr);
        return *this;
    }
    StreamWriter& bytes(std::span<const std::uint8_t> b) {
        out_.insert(out_.end(), b.begin(), b.end());
        return *this;
    }
    // Two upper-case digits a byte, through a small buffer: the stream is never filled twice.
    StreamWriter& hex(std::span<const std::uint8_t> b) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::uint8_t buffer[1024];
        while (!b.empty()) {
            const std::size_t n = std::min(b.size(), sizeof buffer / 2);
            for (std::size_t i = 0; i < n; ++i) {
                buffer[2 * i] = static_cast<std::uint8_t>(kDigits[b[i] >> 4]);
                buffer[2 * i + 1] = static_cast<std::uint8_t>(kDigits[b[i] & 15]);
            }
            out_.insert(out_.end(), buffer, buffer + 2 * n);
            b = b.subspan(n);
        }
        return *this;
    }
    // The next `count` rows, each as it comes, raw or as hex text.
    fw::Result<void> rows(printing::PackedRows& from, std::uint64_t count, bool as_hex) {
        for (std::uint64_t r = 0; r < count; ++r) {
            auto row = from.next();
            if (!row) return std::move(row).take_error();
            as_hex ? hex(*row) : bytes(*row);
        }
        return fw::ok();
    }
    StreamWriter& crlf() { return text("\r\n"); }

    Stream take() { return std::move(out_); }

private:
    Stream out_;
};

}  // namespace tiklon::protocol_printing
