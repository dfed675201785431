// Reads the graphic of a printer-language stream back into pixels, the way a printer would, so
// that tests can compare what would print with the image that was sent.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stream_test {

struct Graphic {
    std::int64_t x = 0, y = 0;
    std::uint64_t width_dots = 0;  // padded to whole bytes
    std::uint64_t rows = 0;
    std::vector<bool> dark;  // width_dots × rows, top row first
};

enum class Language { Zpl, Tspl, Epl, Cpcl };

// The largest byte count a ZPL graphic field takes.
inline constexpr std::uint64_t kMaxGraphicBytes = 99'999;

// The byte counts of every ZPL graphic field in a stream, in order.
inline std::vector<std::uint64_t> zpl_field_sizes(const std::vector<std::uint8_t>& stream) {
    const std::string_view s(reinterpret_cast<const char*>(stream.data()), stream.size());
    std::vector<std::uint64_t> sizes;
    for (auto at = s.find("^GFA,"); at != s.npos; at = s.find("^GFA,", at + 5)) {
        sizes.push_back(std::stoull(std::string(s.substr(at + 5, s.find(',', at + 5) - at - 5))));
    }
    return sizes;
}

namespace detail {

inline std::optional<std::uint64_t> read_number(std::string_view s, std::size_t& at) {
    std::size_t start = at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
    if (at == start) return std::nullopt;
    return std::stoull(std::string(s.substr(start, at - start)));
}

inline bool expect(std::string_view s, std::size_t& at, char c) {
    if (at >= s.size() || s[at] != c) return false;
    ++at;
    return true;
}

inline int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Numbers separated by `sep`, each followed by it.
inline std::optional<std::vector<std::uint64_t>> numbers(std::string_view s, std::size_t& at,
                                                         int count, char sep) {
    std::vector<std::uint64_t> out;
    for (int i = 0; i < count; ++i) {
        auto n = read_number(s, at);
        if (!n || !expect(s, at, sep)) return std::nullopt;
        out.push_back(*n);
    }
    return out;
}

}  // namespace detail

// The graphic of a stream, or none when the stream does not hold a well-formed one.
inline std::optional<Graphic> decode_graphic(Language language, const std::vector<std::uint8_t>& stream) {
    using namespace detail;
    const std::string_view s(reinterpret_cast<const char*>(stream.data()), stream.size());
    Graphic g;
    std::vector<std::uint8_t> bytes;
    bool set_is_dark = true;
    std::size_t at = 0;
    switch (language) {
        case Language::Zpl: {
            // One or more fields, each "^FO" x "," y then "^GFA," total "," total "," bpr "," hex,
            // the bands of one graphic stacked at the y of each. As the printer does, a byte count
            // above 99,999 is taken as 99,999: what lies past it is lost.
            std::size_t fo = s.find("^FO");
            bool first = true;
            std::uint64_t bpr = 0;
            while (fo != s.npos) {
                fo += 3;
                auto origin = numbers(s, fo, 1, ',');
                auto y = read_number(s, fo);
                at = s.find("^GFA,", fo);
                if (!origin || !y || at == s.npos) return std::nullopt;
                at += 5;
                auto head = numbers(s, at, 3, ',');
                if (!head || (*head)[0] != (*head)[1] || (*head)[2] == 0) return std::nullopt;
                const std::uint64_t total = std::min<std::uint64_t>((*head)[0], kMaxGraphicBytes);
                if (first) {
                    g.x = (*origin)[0];
                    g.y = *y;
                    bpr = (*head)[2];
                } else if ((*origin)[0] != std::uint64_t(g.x) || *y != g.y + g.rows || (*head)[2] != bpr) {
                    return std::nullopt;  // not the next band of the same graphic
                }
                first = false;
                if (total % bpr || s.size() < at + 2 * total) return std::nullopt;
                g.rows += total / bpr;
                for (std::uint64_t i = 0; i < total; ++i) {
                    const int hi = hex_value(s[at + 2 * i]), lo = hex_value(s[at + 2 * i + 1]);
                    if (hi < 0 || lo < 0) return std::nullopt;
                    bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
                }
                fo = s.find("^FO", at);
            }
            if (first) return std::nullopt;
            g.width_dots = bpr * 8;
            break;
        }
        case Language::Cpcl: {
            at = s.find("BITMAP ");
            if (at == s.npos) return std::nullopt;
            at += 7;
            auto head = numbers(s, at, 4, ' ');
            if (!head || (*head)[2] % 8) return std::nullopt;
            g.x = (*head)[0];
            g.y = (*head)[1];
            g.width_dots = (*head)[2];
            g.rows = (*head)[3];
            const std::uint64_t total = g.width_dots / 8 * g.rows;
            if (s.size() < at + 2 * total) return std::nullopt;
            for (std::uint64_t i = 0; i < total; ++i) {
                const int hi = hex_value(s[at + 2 * i]), lo = hex_value(s[at + 2 * i + 1]);
                if (hi < 0 || lo < 0) return std::nullopt;
                bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
            }
            break;
        }
        case Language::Tspl:
        case Language::Epl: {
            const bool tspl = language == Language::Tspl;
            at = s.find(tspl ? "BITMAP " : "GW");
            if (at == s.npos) return std::nullopt;
            at += tspl ? 7 : 2;
            auto head = numbers(s, at, tspl ? 5 : 4, ',');
            if (!head || (tspl && (*head)[4] != 0)) return std::nullopt;
            g.x = (*head)[0];
            g.y = (*head)[1];
            g.width_dots = (*head)[2] * 8;
            g.rows = (*head)[3];
            const std::uint64_t total = (*head)[2] * g.rows;
            if (s.size() < at + total) return std::nullopt;
            bytes.assign(stream.begin() + at, stream.begin() + at + total);
            set_is_dark = false;
            break;
        }
    }
    g.dark.resize(g.width_dots * g.rows);
    for (std::uint64_t i = 0; i < g.dark.size(); ++i) {
        const bool set = bytes[i / 8] & (0x80 >> (i % 8));
        g.dark[i] = set == set_is_dark;
    }
    return g;
}

}  // namespace stream_test
