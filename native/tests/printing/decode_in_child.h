// Decoding an image text in a child process of its own, to see how far its resident memory grows:
// shared by the decode tests and the benchmark of crafted files.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "printing/image.h"

namespace image_files {

inline long resident_kib() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct ChildDecode {
    long growth_kib = -1;  // peak resident memory less what the child started with
    double seconds = 0;
    std::string answer;    // "decoded W x H", or the error text
};

// `at_once` decodes of the same text run together on threads of the child, as prints may.
inline ChildDecode decode_in_child(const std::string& text, tiklon::printing::DecodeOptions options,
                                   int at_once = 1) {
    int fds[2];
    if (pipe(fds) != 0) return {-1, 0, "pipe failed"};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const long before = resident_kib();
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> answers(static_cast<std::size_t>(at_once));
        std::vector<std::thread> threads;
        for (int i = 0; i < at_once; ++i) {
            threads.emplace_back([&, i] {
                auto image = tiklon::printing::decode_base64_image(text, options);
                answers[i] = image.ok() ? "decoded " + std::to_string(image->width) + " x " +
                                              std::to_string(image->height)
                                        : image.error();
            });
        }
        for (auto& t : threads) t.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        char head[64];
        std::snprintf(head, sizeof head, "%ld %.3f ", usage.ru_maxrss - before, seconds);
        const std::string line = head + answers[0];
        if (write(fds[1], line.data(), line.size()) < 0) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    std::string line;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) line.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    waitpid(child, nullptr, 0);
    ChildDecode result;
    char answer[512] = {};
    if (std::sscanf(line.c_str(), "%ld %lf %511[^\n]", &result.growth_kib, &result.seconds, answer) < 2) {
        return {-1, 0, line};
    }
    result.answer = answer;
    return result;
}

}  // namespace image_files
