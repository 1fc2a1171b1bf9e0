/*
 * Checks dispatch_control after it has been switched from the virtual clock to the host's. The
 * clock must carry on from its virtual reading, blocks and timers must run when due, and the calls
 * that step the virtual clock must refuse to work.
 */
#include <gtest/gtest.h>

#include <thread>

#include "dispatch/dispatch.h"
#include "dispatch/dispatch_control.h"

namespace {

constexpr std::uint64_t ms = NSEC_PER_MSEC;

// These cases pass through the host's real clock, over a few milliseconds; they
// check what runs, never how fast.
TEST(RealTime, ContinuesFromTheVirtualClockAndMovesOnItsOwn) {
    // Moves the virtual clock well ahead first, so a real clock that started afresh from a lower
    // value would be caught below.
    dispatch_control::advance(7 * NSEC_PER_SEC);
    const dispatch_time_t before = dispatch_control::now();
    dispatch_control::use_real_time();
    // The repeated call must be harmless: the reading still may not fall below the earlier one.
    dispatch_control::use_real_time();
    EXPECT_TRUE(dispatch_control::uses_real_time());
    const dispatch_time_t first = dispatch_control::now();
    EXPECT_GE(first, before);
    while (dispatch_control::now() == first) std::this_thread::yield();
    EXPECT_GT(dispatch_control::now(), first);
}

TEST(RealTime, RunForRunsWorkAsItFallsDueAndLastsItsSpan) {
    dispatch_control::use_real_time();
    const dispatch_time_t start = dispatch_control::now();
    // Zero stands for not yet run, so the later comparison with start + 5 ms also fails if the
    // block never ran.
    dispatch_time_t ran_at = 0;
    bool from_thread = false;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 5 * ms), dispatch_get_main_queue(),
                   [&] { ran_at = dispatch_control::now(); });
    std::thread producer([&] { dispatch_async(dispatch_get_main_queue(), [&] { from_thread = true; }); });
    dispatch_control::run_for(20 * ms);
    producer.join();
    // The producer may have enqueued only after run_for had ended, so a drain after the join is
    // needed to make the result certain.
    dispatch_control::run_due();
    EXPECT_GE(ran_at, start + 5 * ms);
    EXPECT_TRUE(from_thread);
    EXPECT_GE(dispatch_control::now(), start + 20 * ms);
}

TEST(RealTime, TimersFireAndRunUntilIdleWaits) {
    dispatch_control::use_real_time();
    dispatch_source_t timer = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    int count = 0;
    dispatch_source_set_timer(timer, DISPATCH_TIME_NOW, 2 * ms, 0);
    dispatch_source_set_event_handler(timer, [&] { ++count; });
    dispatch_resume(timer);
    bool done = false;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 10 * ms), dispatch_get_main_queue(), [&] { done = true; });
    // Returns once the one-shot block at 10 ms has run; the 2 ms timer still repeats but does not
    // hold it up.
    EXPECT_TRUE(dispatch_control::run_until_idle(10 * NSEC_PER_SEC));
    EXPECT_TRUE(done);
    // Only one firing is required, because a busy host may merge several into one.
    EXPECT_GE(count, 1);
    dispatch_source_cancel(timer);
}

TEST(RealTimeDeathTest, AdvanceNeedsTheVirtualClock) {
    dispatch_control::use_real_time();
    EXPECT_DEATH(dispatch_control::advance(1), "virtual clock");
    EXPECT_DEATH(dispatch_control::run_next_turn(), "virtual clock");
}

}  // namespace
