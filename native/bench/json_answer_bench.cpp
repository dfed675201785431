// Prints how fast answers are written as JSON text: long strings (thumbnails, designs), a page of
// label records as list_labels answers it, and a parsed value written back. Figures only.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "framework/json_writer.h"

namespace {

std::string base64_like(std::size_t size) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text(size, 'A');
    for (std::size_t i = 0; i < size; ++i) text[i] = kAlphabet[(i * 7919) % 64];
    return text;
}

// A design's JSON as the editor stores it: quotes to escape, some non-ASCII text.
std::string design_like(std::size_t size) {
    const std::string piece = R"({"type":"text","text":"Étiquette ラベル","x":12.5,"y":40},)";
    std::string text;
    while (text.size() < size) text += piece;
    return text;
}

void string_literal(benchmark::State& state, std::string text) {
    for (auto _ : state) benchmark::DoNotOptimize(fw::json_string_literal(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

struct Row {
    std::int64_t id;
    std::string name, key, thumbnail, created_at;
    double width, height;
};

void write_json(fw::JsonWriter& w, const Row& row) {
    w.begin_array().integer(row.id).string(row.name).string("").string(row.key).number(row.width);
    w.number(row.height).string(row.thumbnail).string(row.created_at).end_array();
}

// 50 rows with a 15 KiB thumbnail each, about what one page of the library answers.
void label_page(benchmark::State& state) {
    std::vector<Row> rows;
    for (int i = 0; i < 50; ++i) {
        rows.push_back({i, "Label " + std::to_string(i), "K" + std::to_string(i), base64_like(15 * 1024),
                        "2024-05-01T12:00:00.000Z", 50.0 + i, 30.5});
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = fw::json_text_of(rows);
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void parsed_value(benchmark::State& state) {
    fw::Json rows = fw::Json::array();
    for (int i = 0; i < 2000; ++i) {
        rows.push_back({{"name", "Printer " + std::to_string(i)}, {"dpi", 203.0 + i}, {"id", i}, {"on", i % 2 == 0}});
    }
    for (auto _ : state) benchmark::DoNotOptimize(fw::to_json_text(rows));
}

}  // namespace

BENCHMARK_CAPTURE(string_literal, base64_1MiB, base64_like(1 << 20));
BENCHMARK_CAPTURE(string_literal, design_1MiB, design_like(1 << 20));
BENCHMARK(label_page);
BENCHMARK(parsed_value);
BENCHMARK_MAIN();
