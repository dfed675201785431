// The memory one image decode may take. Every buffer of a decode, the decoders' own included, is
// counted here before it is allocated, so a crafted file fails with a clear error instead of
// taking the machine's memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace tiklon::printing {

// What one decoded image may take, with everything its decode needs on the way.
inline constexpr std::uint64_t kMaxDecodeBytes = std::uint64_t{512} << 20;

class MemoryBudget {
public:
    explicit MemoryBudget(std::uint64_t limit = kMaxDecodeBytes) : limit_(limit) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // Counts `bytes` when they fit within the limit; otherwise counts nothing, remembers the
    // refusal and answers false. Any thread.
    [[nodiscard]] bool take(std::uint64_t bytes);
    void give_back(std::uint64_t bytes);

    std::uint64_t limit() const { return limit_; }
    std::uint64_t used() const { return used_.load(); }
    std::uint64_t peak() const { return peak_.load(); }
    std::uint64_t left() const { return limit_ - used_.load(); }
    // Whether a take was refused: a decoder failing after that failed for want of memory.
    bool refused() const { return refused_.load(); }

private:
    const std::uint64_t limit_;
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

    // Allocates `size` zeroed bytes when the budget has them; false otherwise.
    [[nodiscard]] bool allocate(MemoryBudget& budget, std::uint64_t size);
    void release();

    std::uint8_t* data() { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }

private:
    MemoryBudget* budget_ = nullptr;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace tiklon::printing
