#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "dispatch/dispatch.h"

namespace {

TEST(DispatchOnce, RunsTheBodyOncePerGuard) {
    static dispatch_once_t first;
    static dispatch_once_t second;
    int runs_first = 0;
    int runs_second = 0;
    for (int i = 0; i < 3; ++i) {
        dispatch_once(&first, [&] { ++runs_first; });
        dispatch_once(&second, [&] { ++runs_second; });
    }
    EXPECT_EQ(runs_first, 1);
    EXPECT_EQ(runs_second, 1);
}

TEST(DispatchOnce, ConcurrentCallersWaitForTheFirstToFinish) {
    constexpr int thread_count = 8;
    static dispatch_once_t guard;
    std::atomic<int> runs{0};
    std::atomic<bool> finished{false};
    std::atomic<int> returned_early{0};
    std::latch all_ready(thread_count + 1);
    std::latch release_body(1);

    auto caller = [&] {
        all_ready.arrive_and_wait();
        dispatch_once(&guard, [&] {
            ++runs;
            // Hold the body open until the test lets it finish, so the other callers
            // are certain to arrive while it is running.
            release_body.wait();
            finished = true;
        });
        if (!finished) ++returned_early;
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < thread_count; ++i) threads.emplace_back(caller);
    all_ready.arrive_and_wait();
    // Give the others time to reach the guard while the winner is inside the body.
    while (runs == 0) std::this_thread::yield();
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    release_body.count_down();
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(runs, 1);
    EXPECT_EQ(returned_early, 0);
}

TEST(DispatchOnce, NilGuardOrBlockDoesNothing) {
    static dispatch_once_t guard;
    bool ran = false;
    dispatch_once(nullptr, [&] { ran = true; });
    dispatch_once(&guard, nullptr);
    EXPECT_FALSE(ran);
    // A null block did not use up the guard.
    dispatch_once(&guard, [&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(DispatchOnceDeathTest, ReenteringItsOwnGuardStops) {
    static dispatch_once_t guard;
    EXPECT_DEATH(dispatch_once(&guard, [] { dispatch_once(&guard, [] {}); }), "its own guard");
}

}  // namespace
