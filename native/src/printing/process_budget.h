// The memory that image work may take in the whole process at once. Every decode, and the page
// and PNG of a page print, draws from one budget: a burst of prints waits for room rather than
// taking the machine's memory, while each decode keeps its own bound (MemoryBudget), beyond which
// it is refused. Waiting refuses nothing.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <set>
#include <utility>

namespace tiklon::printing {

// What the image work of all requests may hold at once.
inline constexpr std::uint64_t kProcessDecodeBytes = std::uint64_t{1} << 30;

class ProcessBudget {
public:
    static constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();

    explicit ProcessBudget(std::uint64_t capacity = kProcessDecodeBytes);
    ProcessBudget(const ProcessBudget&) = delete;
    ProcessBudget& operator=(const ProcessBudget&) = delete;

    // The budget the print paths draw from (kProcessDecodeBytes).
    static ProcessBudget& shared();

    // A new capacity holds for every take from now on, the waiting ones included.
    void set_capacity(std::uint64_t capacity);
    std::uint64_t in_flight() const;   // what the holds hold now
    std::uint64_t peak() const;        // the most they held at once
    std::size_t waiting() const;       // takes waiting for room now
    std::size_t holders() const;       // holds that hold something

    // One job's share of the budget (one print's decode, page and PNG), given back whole when it
    // ends. Used by one thread at a time.
    //
    // A take waits until it fits. Jobs that hold memory go before jobs that hold none (they free
    // what they hold once they are through), each kind oldest first; a take that does not fit
    // goes anyway when its job is the only one holding anything (a job larger than the whole
    // budget runs alone), or when every job that holds memory is waiting for more (none would
    // ever free any): then the oldest of them goes on, and the others wait until it is through.
    class Hold {
    public:
        explicit Hold(ProcessBudget& budget = shared());
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        void take(std::uint64_t bytes);
        void give_back(std::uint64_t bytes);  // at most what it holds

        std::uint64_t held() const;
        std::uint64_t peak() const;  // the most it held at once

    private:
        friend class ProcessBudget;
        ProcessBudget& budget_;
        const std::uint64_t order_;  // the job's age: smaller is older
        std::uint64_t held_ = 0;
        std::uint64_t peak_ = 0;
    };

private:
    // Waiting takes, in the order they may go: holders first, then by age.
    using Place = std::pair<bool, std::uint64_t>;  // (holds nothing, order)

    bool may_go(const Hold& hold, std::uint64_t bytes) const;
    void count(Hold& hold, std::uint64_t bytes);
    void take(Hold& hold, std::uint64_t bytes);
    void give_back(Hold& hold, std::uint64_t bytes);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t capacity_;
    std::uint64_t in_flight_ = 0;
    std::uint64_t peak_ = 0;
    std::uint64_t next_order_ = 0;
    std::size_t holders_ = 0;
    std::size_t waiting_holders_ = 0;
    std::set<Place> waiting_;
};

// Whether a job that held at least kLargeJob ended on the calling thread since the last call (which
// answers it once): its request then hands the memory it freed back to the system.
inline constexpr std::uint64_t kLargeJob = std::uint64_t{64} << 20;
bool large_job_ended_on_this_thread();

}  // namespace tiklon::printing
