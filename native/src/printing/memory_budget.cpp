#include "printing/memory_budget.h"

#include <limits>

namespace tiklon::printing {

bool MemoryBudget::take(std::uint64_t bytes) {
    std::uint64_t used = used_.load();
    do {
        if (bytes > limit_ - used) {
            refused_ = true;
            return false;
        }
    } while (!used_.compare_exchange_weak(used, used + bytes));
    const std::uint64_t now = used + bytes;
    std::uint64_t peak = peak_.load();
    while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
    }
    return true;
}

void MemoryBudget::give_back(std::uint64_t bytes) { used_ -= bytes; }

bool CountedBuffer::allocate(MemoryBudget& budget, std::uint64_t size) {
    release();
    if (size > std::numeric_limits<std::size_t>::max() / 2 || !budget.take(size)) return false;
    budget_ = &budget;
    bytes_.assign(static_cast<std::size_t>(size), 0);
    return true;
}

void CountedBuffer::release() {
    if (!budget_) return;
    const std::uint64_t size = bytes_.size();
    std::vector<std::uint8_t>().swap(bytes_);
    budget_->give_back(size);
    budget_ = nullptr;
}

}  // namespace tiklon::printing
