/*
 * Checks that the main queue accepts work and cancellation from other threads while the blocks
 * themselves run on the main thread. Producers only enqueue; the test thread drains the queue
 * through dispatch_control and alone reads the results.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "dispatch/dispatch.h"
#include "dispatch/dispatch_control.h"

namespace {

TEST(CrossThread, BlocksEnqueuedFromOtherThreadsRunOnTheMainThreadInOrder) {
    constexpr int thread_count = 4;
    constexpr int per_thread = 500;
    ASSERT_TRUE(dispatch_control::is_main_thread());
    // Written only by blocks, which all run on this thread.
    std::vector<std::vector<int>> seen(thread_count);
    int off_main = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&, t] {
            EXPECT_FALSE(dispatch_control::is_main_thread());
            for (int i = 0; i < per_thread; ++i) {
                dispatch_async(dispatch_get_main_queue(), [&, t, i] {
                    if (!dispatch_control::is_main_thread()) ++off_main;
                    seen[t].push_back(i);
                });
            }
        });
    }
    // Drain while the producers are still at work, then once more after them.
    for (int round = 0; round < 100; ++round) dispatch_control::run_due();
    // Joining first means every block has been enqueued before the last drain, which then leaves
    // none behind.
    for (std::thread& thread : threads) thread.join();
    dispatch_control::run_due();

    EXPECT_EQ(off_main, 0);
    // Order is promised within one producer only. Blocks from different threads may interleave
    // freely, so each has its own list.
    for (int t = 0; t < thread_count; ++t) {
        ASSERT_EQ(seen[t].size(), size_t(per_thread));
        for (int i = 0; i < per_thread; ++i) EXPECT_EQ(seen[t][i], i);
    }
}

TEST(CrossThread, TimerCancelledFromAnotherThreadStops) {
    dispatch_source_t timer = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    int count = 0;
    dispatch_source_set_timer(timer, DISPATCH_TIME_NOW, NSEC_PER_MSEC, 0);
    dispatch_source_set_event_handler(timer, [&] { ++count; });
    dispatch_resume(timer);
    dispatch_control::advance(5 * NSEC_PER_MSEC);
    // The firings come at 0, 1, 2, 3, 4 and 5 ms, both ends of the window included.
    EXPECT_EQ(count, 6);
    // The join completes the cancellation before the clock moves again, so no further firing is
    // allowed.
    std::thread([timer] { dispatch_source_cancel(timer); }).join();
    dispatch_control::advance(5 * NSEC_PER_MSEC);
    EXPECT_EQ(count, 6);
}

}  // namespace
