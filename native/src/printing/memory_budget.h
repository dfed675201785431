// The memory one image decode may take. Every buffer of a decode, the decoders' own included, is
// counted here before it is allocated, so a crafted file fails with a clear error instead of
// taking the machine's memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "printing/process_budget.h"

namespace tiklon::printing {

// What one decoded image may take, with everything its decode needs on the way.
inline constexpr std::uint64_t kMaxDecodeBytes = std::uint64_t{512} << 20;

// With a hold, what the budget counts is also drawn from the process's budget: a take within the
// limit then waits there for room. What it still counts when it ends stays in the hold (the image
// a decode made, which the job goes on using) until the hold gives it back.
class MemoryBudget {
public:
    explicit MemoryBudget(std::uint64_t limit = kMaxDecodeBytes, ProcessBudget::Hold* hold = nullptr)
        : limit_(limit), hold_(hold) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // Counts `bytes` when they fit within the limit (waiting for room in the hold's budget);
    // otherwise counts nothing, remembers the refusal and answers false. Any thread.
    [[nodiscard]] bool take(std::uint64_t bytes);
    void give_back(std::uint64_t bytes);

    std::uint64_t used() const { return used_.load(); }
    std::uint64_t peak() const { return peak_.load(); }
    std::uint64_t left() const { return limit_ - used_.load(); }
    // Whether a take was refused: a decoder failing after that failed for want of memory.
    bool refused() const { return refused_.load(); }

private:
    const std::uint64_t limit_;
    ProcessBudget::Hold* const hold_;
    std::atomic<std::uint64_t> used_{0};
    std::atomic<std::uint64_t> peak_{0};
    std::atomic<bool> refused_{false};
};

// A byte buffer counted against a budget for as long as it lives.
class CountedBuffer {
public:
    CountedBuffer() = default;
    ~CountedBuffer() { release(); }
    CountedBuffer(const CountedBuffer&) = delete;
    CountedBuffer& operator=(const CountedBuffer&) = delete;
    CountedBuffer(CountedBuffer&& other) noexcept { *this = std::move(other); }
    CountedBuffer& operator=(CountedBuffer&& other) noexcept;

    // Allocates `size` zeroed bytes when the budget has them; false otherwise.
    [[nodiscard]] bool allocate(MemoryBudget& budget, std::uint64_t size);
    // Takes over `bytes`, for which `counted` bytes (at least their capacity) were taken from the
    // budget already.
    void adopt(MemoryBudget& budget, std::vector<std::uint8_t> bytes, std::uint64_t counted);
    void release();

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    operator std::span<const std::uint8_t>() const { return bytes_; }

private:
    MemoryBudget* budget_ = nullptr;
    std::uint64_t counted_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace tiklon::printing
