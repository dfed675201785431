/*
 * Counts bytes against a limit with atomics and ties each count to the buffer that must return it.
 * CountedBuffer takes from a MemoryBudget before allocating, or adopts bytes already taken, and
 * keeps the budget's address and the count until release() gives them back. The budget must
 * therefore outlive the buffers counted in it.
 */
#include "printing/memory_budget.h"

#include <limits>
#include <utility>

namespace tiklon::printing {

bool MemoryBudget::take(std::uint64_t bytes) {
    std::uint64_t used = used_.load();
    do {
        // Subtracting cannot wrap while used stays within the limit, but used + bytes could. With
        // limit 100 and used 90, 10 fits and 11 is refused.
        if (bytes > limit_ - used) {
            refused_ = true;
            return false;
        }
    } while (!used_.compare_exchange_weak(used, used + bytes));
    if (hold_) hold_->take(bytes);
    const std::uint64_t now = used + bytes;
    std::uint64_t peak = peak_.load();
    while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
    }
    return true;
}

void MemoryBudget::give_back(std::uint64_t bytes) {
    used_ -= bytes;
    if (hold_) hold_->give_back(bytes);
}

CountedBuffer& CountedBuffer::operator=(CountedBuffer&& other) noexcept {
    if (this != &other) {
        release();
        budget_ = std::exchange(other.budget_, nullptr);
        counted_ = std::exchange(other.counted_, 0);
        bytes_ = std::move(other.bytes_);
        other.bytes_.clear();
    }
    return *this;
}

bool CountedBuffer::allocate(MemoryBudget& budget, std::uint64_t size) {
    release();
    if (size > std::numeric_limits<std::size_t>::max() / 2 || !budget.take(size)) return false;
    budget_ = &budget;
    counted_ = size;
    // Budget and count are recorded first, so if this throws, release() still returns them.
    bytes_.assign(static_cast<std::size_t>(size), 0);
    return true;
}

void CountedBuffer::adopt(MemoryBudget& budget, std::vector<std::uint8_t> bytes, std::uint64_t counted) {
    release();
    budget_ = &budget;
    counted_ = counted;
    bytes_ = std::move(bytes);
}

void CountedBuffer::release() {
    if (!budget_) return;
    std::vector<std::uint8_t>().swap(bytes_);
    budget_->give_back(counted_);
    budget_ = nullptr;
    counted_ = 0;
}

}  // namespace tiklon::printing
