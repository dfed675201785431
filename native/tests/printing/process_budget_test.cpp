// The budget all image work of the process shares: takes that fit go, others wait and are woken,
// none is refused, a burst of holders never waits for ever, and what a decode took goes back on
// every path but the image it made.
#include "printing/process_budget.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "printing/image.h"
#include "printing/image_files.h"
#include "printing/memory_budget.h"

namespace tp = tiklon::printing;
using Hold = tp::ProcessBudget::Hold;
using image_files::Bytes;
using image_files::Png;

namespace {

// Waits (without a clock) until `ready` holds: for a thread to reach a state another thread sets.
void until(const std::function<bool()>& ready) {
    while (!ready()) std::this_thread::yield();
}

// A take on a thread of its own; done() once it has gone.
class TakeOnThread {
public:
    TakeOnThread(Hold& hold, std::uint64_t bytes) : thread_([this, &hold, bytes] {
        hold.take(bytes);
        done_ = true;
    }) {}
    ~TakeOnThread() { join(); }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    bool done() const { return done_; }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace

TEST(ProcessBudget, TakesThatFitGoAndHoldsGiveEverythingBack) {
    tp::ProcessBudget budget(100);
    {
        Hold a(budget), b(budget);
        a.take(60);
        b.take(40);  // exactly full
        a.give_back(10);
        a.give_back(500);  // never more than it holds
        EXPECT_EQ(a.held(), 0u);
        EXPECT_EQ(a.peak(), 60u);
        EXPECT_EQ(budget.in_flight(), 40u);
        EXPECT_EQ(budget.holders(), 1u);
        b.take(0);
    }
    EXPECT_EQ(budget.in_flight(), 0u);
    EXPECT_EQ(budget.holders(), 0u);
    EXPECT_EQ(budget.peak(), 100u);
}

TEST(ProcessBudget, ATakeThatDoesNotFitWaitsUntilThereIsRoom) {
    tp::ProcessBudget budget(100);
    Hold first(budget), second(budget), third(budget);
    first.take(80);
    {
        TakeOnThread waits(second, 30);
        until([&] { return budget.waiting() == 1; });
        EXPECT_FALSE(waits.done());
        first.give_back(10);  // 70 + 30 fits
        waits.join();
    }
    EXPECT_EQ(budget.in_flight(), 100u);
    // A larger capacity wakes a waiting take as room does.
    TakeOnThread waits(third, 50);
    until([&] { return budget.waiting() == 1; });
    budget.set_capacity(150);
    waits.join();
    EXPECT_EQ(budget.in_flight(), 150u);
}

TEST(ProcessBudget, AJobLargerThanTheWholeBudgetRunsAlone) {
    tp::ProcessBudget budget(100);
    Hold big(budget);
    auto small = std::make_unique<Hold>(budget);
    small->take(10);
    {
        TakeOnThread waits(big, 250);
        until([&] { return budget.waiting() == 1; });
        EXPECT_FALSE(waits.done());
        small.reset();  // the small job ends: the big one is alone
    }
    EXPECT_EQ(big.held(), 250u);
    big.take(50);  // and goes on growing alone
    EXPECT_EQ(budget.in_flight(), 300u);
    // Others wait until it is through.
    Hold next(budget);
    TakeOnThread waits(next, 1);
    until([&] { return budget.waiting() == 1; });
    big.give_back(300);
    waits.join();
    EXPECT_EQ(budget.in_flight(), 1u);
}

TEST(ProcessBudget, JobsThatHoldMemoryGoBeforeNewOnes) {
    tp::ProcessBudget budget(100);
    Hold running(budget), started(budget), fresh(budget);
    running.take(60);
    started.take(30);
    TakeOnThread grows(started, 20);  // 110: waits
    until([&] { return budget.waiting() == 1; });
    // 100 would fit, but a job that already holds memory is waiting: the new one waits behind it.
    TakeOnThread begins(fresh, 10);
    until([&] { return budget.waiting() == 2; });
    running.give_back(60);
    grows.join();
    begins.join();
    EXPECT_EQ(started.held(), 50u);
    EXPECT_EQ(fresh.held(), 10u);
}

TEST(ProcessBudget, WhenEveryJobThatHoldsMemoryWaitsTheOldestGoesOn) {
    tp::ProcessBudget budget(100);
    auto older = std::make_unique<Hold>(budget);
    Hold younger(budget);
    older->take(50);
    younger.take(40);
    TakeOnThread first(*older, 20);
    until([&] { return budget.waiting() == 1; });
    EXPECT_FALSE(first.done());
    // Now neither would ever free anything: the older one goes on, beyond the budget.
    TakeOnThread second(younger, 20);
    first.join();
    EXPECT_EQ(budget.in_flight(), 110u);
    until([&] { return budget.waiting() == 1; });
    EXPECT_FALSE(second.done());
    older.reset();  // through: what it held goes back, and the younger one fits
    second.join();
    EXPECT_EQ(budget.in_flight(), 60u);
}

TEST(ProcessBudget, ADecodeLeavesItsImageCountedAndNothingWhenItFails) {
    Png grey{300, 200, 8, 0, false, {}, std::vector<std::uint16_t>(300 * 200, 7)};
    Png colour{300, 200, 16, 6, false, {}, std::vector<std::uint16_t>(300 * 200 * 4, 0x8000)};
    Bytes damaged = image_files::png_file(colour);
    damaged[60] ^= 0xFF;  // inside the compressed image data
    const Bytes wide = image_files::png_file(Png{30000, 30000, 8, 2, false, {}, {}}, &damaged);  // 2.7 GB of pixels

    struct Case {
        const char* name;
        std::string text;
        tp::PixelForm form;
        bool turn;
        std::uint64_t kept;  // what stays counted: the image's bytes, or 0 when the decode fails
    } cases[] = {
        {"grey PNG", image_files::data_url(image_files::png_file(grey)), tp::PixelForm::Colour, false, 300 * 200},
        {"16-bit RGBA PNG as colour, turned", image_files::data_url(image_files::png_file(colour)),
         tp::PixelForm::Colour, true, 300 * 200 * 3},
        {"no comma", "abc", tp::PixelForm::Colour, false, 0},
        {"bad base64", "data:image/png;base64,AA=A", tp::PixelForm::Colour, false, 0},
        {"not an image", "data:image/png;base64,AAAA", tp::PixelForm::Colour, false, 0},
        {"damaged image data", image_files::data_url(damaged), tp::PixelForm::Colour, false, 0},
        {"too large to decode", image_files::data_url(wide), tp::PixelForm::Colour, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tp::ProcessBudget budget;
        {
            Hold hold(budget);
            auto image = tp::decode_base64_image(c.text, {c.form, c.turn}, hold);
            EXPECT_EQ(image.ok(), c.kept > 0);
            EXPECT_EQ(hold.held(), c.kept);  // the file and the decoder's buffers went back
            if (image.ok()) EXPECT_GT(hold.peak(), c.kept);
        }
        EXPECT_EQ(budget.in_flight(), 0u);
    }

    // A take beyond a decode's own bound is refused there at once: it takes nothing, and does not
    // wait for a process budget that is full.
    tp::ProcessBudget full(10);
    Hold other(full), mine(full);
    other.take(10);
    tp::MemoryBudget decode(100, &mine);
    EXPECT_FALSE(decode.take(101));
    EXPECT_TRUE(decode.refused());
    EXPECT_EQ(mine.held(), 0u);
}
