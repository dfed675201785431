#include "lib/hand_back.h"

#include <malloc.h>

#include <atomic>
#include <chrono>

#include "printing/process_budget.h"

namespace tiklon::lib {
namespace {

std::atomic<bool> g_on{true};
std::atomic<double> g_milliseconds{0};

}  // namespace

void hand_back_after_request(std::size_t argument_bytes) {
    // Asked in this order, so that a large job's mark never outlives its request.
    const bool large_job = printing::large_job_ended_on_this_thread();
    if (!g_on || !(large_job || argument_bytes >= kLargeArgument)) return;
    const auto start = std::chrono::steady_clock::now();
    malloc_trim(0);  // every arena's free pages, not only those at the top of the heap
    g_milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void set_hand_back(bool on) { g_on = on; }

double handed_back_milliseconds() { return g_milliseconds.load(); }

}  // namespace tiklon::lib
