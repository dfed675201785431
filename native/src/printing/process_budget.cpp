#include "printing/process_budget.h"

#include <algorithm>
#include <utility>

namespace tiklon::printing {
namespace {

// A request's job runs on the thread that then releases its call: each large one hands back what
// it freed itself, whatever others end at the same time.
thread_local bool t_large_job_ended = false;

}  // namespace

ProcessBudget::ProcessBudget(std::uint64_t capacity) : capacity_(capacity) {}

ProcessBudget& ProcessBudget::shared() {
    static ProcessBudget budget(kProcessDecodeBytes);
    return budget;
}

void ProcessBudget::set_capacity(std::uint64_t capacity) {
    {
        std::lock_guard lock(mutex_);
        capacity_ = capacity;
    }
    changed_.notify_all();
}

std::uint64_t ProcessBudget::in_flight() const {
    std::lock_guard lock(mutex_);
    return in_flight_;
}

std::uint64_t ProcessBudget::peak() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

std::size_t ProcessBudget::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

std::size_t ProcessBudget::holders() const {
    std::lock_guard lock(mutex_);
    return holders_;
}

bool ProcessBudget::may_go(const Hold& hold, std::uint64_t bytes) const {
    const Place place{hold.held_ == 0, hold.order_};
    if (!waiting_.empty() && *waiting_.begin() != place) return false;  // another goes first
    const bool fits = in_flight_ <= capacity_ && bytes <= capacity_ - in_flight_;
    const bool alone = in_flight_ == hold.held_;
    const bool all_holders_wait = hold.held_ > 0 && waiting_holders_ == holders_;
    return fits || alone || all_holders_wait;
}

void ProcessBudget::count(Hold& hold, std::uint64_t bytes) {
    if (hold.held_ == 0) ++holders_;
    hold.held_ += bytes;
    hold.peak_ = std::max(hold.peak_, hold.held_);
    in_flight_ += bytes;
    peak_ = std::max(peak_, in_flight_);
}

void ProcessBudget::take(Hold& hold, std::uint64_t bytes) {
    if (bytes == 0) return;
    std::unique_lock lock(mutex_);
    const Place place{hold.held_ == 0, hold.order_};
    waiting_.insert(place);
    if (hold.held_ > 0) ++waiting_holders_;
    if (!may_go(hold, bytes)) {
        // This wait may be the one that leaves every holder waiting: the oldest must hear of it.
        changed_.notify_all();
        changed_.wait(lock, [&] { return may_go(hold, bytes); });
    }
    waiting_.erase(place);
    if (hold.held_ > 0) --waiting_holders_;
    count(hold, bytes);
    lock.unlock();
    // The next in line may fit in what is left, or go on for the same reason.
    changed_.notify_all();
}

void ProcessBudget::give_back(Hold& hold, std::uint64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        bytes = std::min(bytes, hold.held_);
        if (bytes == 0) return;
        hold.held_ -= bytes;
        in_flight_ -= bytes;
        if (hold.held_ == 0) --holders_;
    }
    changed_.notify_all();
}

ProcessBudget::Hold::Hold(ProcessBudget& budget)
    : budget_(budget), order_([&] {
          std::lock_guard lock(budget.mutex_);
          return budget.next_order_++;
      }()) {}

ProcessBudget::Hold::~Hold() {
    budget_.give_back(*this, held_);
    if (peak_ >= kLargeJob) t_large_job_ended = true;
}

void ProcessBudget::Hold::take(std::uint64_t bytes) { budget_.take(*this, bytes); }

void ProcessBudget::Hold::give_back(std::uint64_t bytes) { budget_.give_back(*this, bytes); }

std::uint64_t ProcessBudget::Hold::held() const {
    std::lock_guard lock(budget_.mutex_);
    return held_;
}

std::uint64_t ProcessBudget::Hold::peak() const {
    std::lock_guard lock(budget_.mutex_);
    return peak_;
}

bool large_job_ended_on_this_thread() { return std::exchange(t_large_job_ended, false); }

}  // namespace tiklon::printing
