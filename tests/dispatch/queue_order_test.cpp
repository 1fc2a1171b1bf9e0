/*
 * Checks the order and clock readings at which the main queue runs its blocks under a virtual
 * clock that moves only when a test steps it. Work is put in through dispatch_async,
 * dispatch_after and one-shot or repeating timers, then driven by advance, run_due, run_until_idle
 * or run_next_turn. Most tests collect names and times in a Log and compare the whole list, so a
 * missing, extra or misplaced run fails. Times are nanoseconds relative to the start of the test,
 * which keeps them independent of the clock's absolute value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/dispatch.h"
#include "dispatch/dispatch_control.h"

namespace {

constexpr std::uint64_t ms = NSEC_PER_MSEC;

// Records which item ran and at what clock reading, relative to the test's start.
struct Log {
    // Read when the Log is constructed, so the Log has to be created before any work whose times
    // are to be compared.
    dispatch_time_t start = dispatch_control::now();
    std::vector<std::pair<std::string, std::uint64_t>> entries;

    // The clock is read when the block runs, not when it is made. The block holds a plain pointer
    // to this Log, so the Log must outlive every run of it.
    Block<void()> item(std::string name) {
        return [this, name] { entries.emplace_back(name, dispatch_control::now() - start); };
    }
    void after(std::uint64_t delay, std::string name) {
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, std::int64_t(delay)), dispatch_get_main_queue(),
                       item(std::move(name)));
    }
};

using Entries = std::vector<std::pair<std::string, std::uint64_t>>;

// Scheduled out of order on purpose. The clock ends at the full 500 ms although the last block ran
// at 300, and the one due at 900 stays queued.
TEST(QueueOrder, DelayedWorkRunsInDueOrderAtItsDueTime) {
    Log log;
    log.after(300 * ms, "c");
    log.after(100 * ms, "a");
    log.after(200 * ms, "b");
    log.after(900 * ms, "late");
    dispatch_control::advance(500 * ms);
    EXPECT_EQ(log.entries, (Entries{{"a", 100 * ms}, {"b", 200 * ms}, {"c", 300 * ms}}));
    EXPECT_EQ(dispatch_control::now() - log.start, 500 * ms);
    EXPECT_EQ(dispatch_control::pending_block_count(), 1u);
    EXPECT_EQ(dispatch_control::next_due(), log.start + 900 * ms);
}

// The due time decides first and the order of scheduling second. That is why async and after0,
// both due at once, come before 1 although 1 was queued first.
TEST(QueueOrder, EqualDueTimesRunFirstScheduledFirst) {
    Log log;
    log.after(100 * ms, "1");
    dispatch_async(dispatch_get_main_queue(), log.item("async"));
    log.after(100 * ms, "2");
    log.after(0, "after0");
    log.after(100 * ms, "3");
    dispatch_control::advance(100 * ms);
    EXPECT_EQ(log.entries, (Entries{{"async", 0}, {"after0", 0}, {"1", 100 * ms}, {"2", 100 * ms}, {"3", 100 * ms}}));
}

TEST(QueueOrder, WorkScheduledWhileDrainingRunsWhenItFallsDue) {
    Log log;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 100 * ms), dispatch_get_main_queue(), [&] {
        log.item("outer")();
        // Same instant: after what is already queued for it, within this advance.
        dispatch_async(dispatch_get_main_queue(), log.item("async"));
        // Later but inside the window: still this advance, at its own time.
        log.after(50 * ms, "inside");
        // Past the window: left for later.
        log.after(500 * ms, "outside");
    });
    log.after(100 * ms, "sibling");
    dispatch_control::advance(200 * ms);
    // sibling was queued for 100 ms before outer ran, so it precedes async. inside is due at 100 +
    // 50 = 150, within the window of 200, while outside is due at 600 and remains pending.
    EXPECT_EQ(log.entries, (Entries{{"outer", 100 * ms}, {"sibling", 100 * ms}, {"async", 100 * ms},
                                    {"inside", 150 * ms}}));
    EXPECT_EQ(dispatch_control::pending_block_count(), 1u);
}

TEST(QueueOrder, NothingRunsBeforeItsTime) {
    Log log;
    log.after(100 * ms, "a");
    dispatch_control::run_due();
    // Stops one nanosecond short of the due time, so the following step of 1 lands exactly on it.
    dispatch_control::advance(100 * ms - 1);
    EXPECT_TRUE(log.entries.empty());
    dispatch_control::advance(1);
    EXPECT_EQ(log.entries, (Entries{{"a", 100 * ms}}));
}

// run_due keeps going until nothing is due at the present instant, including blocks added on the
// way. It does not move the clock, so work only one nanosecond ahead stays queued.
TEST(QueueOrder, RunDueRunsWhatIsDueNowAndWhatItSchedulesForNow) {
    Log log;
    dispatch_async(dispatch_get_main_queue(), [&] {
        log.item("first")();
        dispatch_async(dispatch_get_main_queue(), log.item("chained"));
    });
    log.after(1, "later");
    dispatch_control::run_due();
    EXPECT_EQ(log.entries, (Entries{{"first", 0}, {"chained", 0}}));
    EXPECT_EQ(dispatch_control::now(), log.start);
}

TEST(QueueOrder, TimeArithmetic) {
    const dispatch_time_t now = dispatch_control::now();
    // DISPATCH_TIME_NOW is a marker, not an instant. A clock reading equal to it would be taken as
    // relative when passed back to dispatch_time.
    EXPECT_NE(now, DISPATCH_TIME_NOW);
    EXPECT_EQ(dispatch_time(DISPATCH_TIME_NOW, 100000000), now + 100 * ms);
    // Without a timespec the wall time counts from the same virtual clock, so both functions
    // agree.
    EXPECT_EQ(dispatch_walltime(nullptr, 100000000), now + 100 * ms);
    EXPECT_EQ(dispatch_time(now + 5, -5), now);
    // FOREVER absorbs any offset, and a sum that would overflow saturates to it in place of
    // wrapping round to an early time.
    EXPECT_EQ(dispatch_time(DISPATCH_TIME_FOREVER, -1), DISPATCH_TIME_FOREVER);
    EXPECT_EQ(dispatch_time(DISPATCH_TIME_FOREVER - 10, INT64_MAX), DISPATCH_TIME_FOREVER);
    // Far in the past is still a real instant, never "now".
    EXPECT_EQ(dispatch_time(10, INT64_MIN), 1u);
    timespec at{2, 5};
    // With a timespec the result is its own value plus the offset: 2 s + 5 ns + 10 ns.
    EXPECT_EQ(dispatch_walltime(&at, 10), 2 * NSEC_PER_SEC + 15);
}

// Work with no queue, no block or a due time of FOREVER is dropped, not held. Otherwise
// has_pending_blocks would stay true and waiting for idle could never succeed.
TEST(QueueOrder, NeutralAnswersForNilAndForever) {
    bool ran = false;
    dispatch_async(nullptr, [&] { ran = true; });
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 0), nullptr, [&] { ran = true; });
    dispatch_async(dispatch_get_main_queue(), nullptr);
    dispatch_after(DISPATCH_TIME_FOREVER, dispatch_get_main_queue(), [&] { ran = true; });
    EXPECT_FALSE(dispatch_control::has_pending_blocks());
    EXPECT_EQ(dispatch_control::next_due(), std::nullopt);
    dispatch_control::advance(NSEC_PER_SEC);
    EXPECT_FALSE(ran);
}

TEST(QueueOrder, RunUntilIdleDrainsOneShotWorkAndStopsAtItsLimit) {
    Log log;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 100 * ms), dispatch_get_main_queue(), [&] {
        log.item("first")();
        log.after(100 * ms, "second");
    });
    // The second block is only scheduled while the first runs, so idleness has to be judged again
    // after each block.
    EXPECT_TRUE(dispatch_control::run_until_idle(10 * NSEC_PER_SEC));
    EXPECT_EQ(log.entries, (Entries{{"first", 100 * ms}, {"second", 200 * ms}}));
    // It stops as soon as the work is done rather than at the limit.
    EXPECT_EQ(dispatch_control::now() - log.start, 200 * ms);

    // A one-shot timer is one-shot work too; a repeating one is not waited for.
    auto timer = [](dispatch_time_t start, std::uint64_t interval, Block<void()> handler) {
        // A new source starts suspended. Schedule and handler are set before the resume, so it
        // cannot fire half configured.
        dispatch_source_t source = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
        dispatch_source_set_timer(source, start, interval, 0);
        dispatch_source_set_event_handler(source, std::move(handler));
        dispatch_resume(source);
        return source;
    };
    int ticks = 0;
    dispatch_source_t repeating = timer(DISPATCH_TIME_NOW, 100 * ms, [&] { ++ticks; });
    dispatch_source_t once = timer(dispatch_time(DISPATCH_TIME_NOW, 300 * ms), 0, log.item("one-shot timer"));
    // The clock stands at 200 ms, so the one-shot timer is due at 200 + 300 = 500. The repeating
    // timer is due earlier but is left out of this answer.
    EXPECT_EQ(dispatch_control::next_one_shot_due(), log.start + 500 * ms);
    EXPECT_TRUE(dispatch_control::run_until_idle(10 * NSEC_PER_SEC));
    EXPECT_EQ(log.entries.back(), (std::pair<std::string, std::uint64_t>{"one-shot timer", 500 * ms}));
    // The repeating timer fires at 200, 300, 400 and 500 ms, the last one at the instant the
    // one-shot work ends.
    EXPECT_EQ(ticks, 4);
    // The one-shot timer stops counting as active after its single firing, without being
    // cancelled.
    EXPECT_EQ(dispatch_control::active_timer_count(), 1u);
    dispatch_source_cancel(repeating);

    log.after(5 * NSEC_PER_SEC, "far");
    EXPECT_FALSE(dispatch_control::run_until_idle(NSEC_PER_SEC));
    // When work remains, the clock moves the full limit: 500 + 1000 ms. The distant block is kept,
    // not discarded.
    EXPECT_EQ(dispatch_control::now() - log.start, 1500 * ms);
    EXPECT_TRUE(dispatch_control::has_pending_blocks());
}

TEST(QueueOrder, RunNextTurnRunsOneItemAtItsDueTime) {
    Log log;
    log.after(200 * ms, "later");
    log.after(100 * ms, "first");
    log.after(100 * ms, "same instant");
    // A single step runs one item, also of several due at one instant, and moves the
    // clock to it; then the next, and nothing once the queue is empty.
    EXPECT_TRUE(dispatch_control::run_next_turn());
    EXPECT_EQ(log.entries, (Entries{{"first", 100 * ms}}));
    EXPECT_EQ(dispatch_control::now() - log.start, 100 * ms);
    EXPECT_TRUE(dispatch_control::run_next_turn());
    EXPECT_TRUE(dispatch_control::run_next_turn());
    EXPECT_EQ(log.entries, (Entries{{"first", 100 * ms}, {"same instant", 100 * ms}, {"later", 200 * ms}}));
    EXPECT_FALSE(dispatch_control::run_next_turn());
    EXPECT_EQ(dispatch_control::now() - log.start, 200 * ms);

    // Work already overdue runs without moving the clock back.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, -std::int64_t(50 * ms)), dispatch_get_main_queue(),
                   log.item("overdue"));
    EXPECT_TRUE(dispatch_control::run_next_turn());
    // It was due at 200 - 50 = 150 ms but records 200, the time at which it really ran.
    EXPECT_EQ(log.entries.back(), (std::pair<std::string, std::uint64_t>{"overdue", 200 * ms}));
}

TEST(QueueOrder, ABlockMayReleaseStateThatSchedulesWork) {
    // A captured object whose destructor schedules work runs into the queue while
    // the queue is releasing the block; it must not deadlock or be lost.
    struct SchedulesOnDestruction {
        explicit SchedulesOnDestruction(bool* flag) : ran(flag) {}
        bool* ran;
        // The pointer is copied to a local because the block runs after this object is gone;
        // capturing this would leave it dangling.
        ~SchedulesOnDestruction() {
            bool* flag = ran;
            dispatch_async(dispatch_get_main_queue(), [flag] { *flag = true; });
        }
    };
    bool ran = false;
    {
        // The inner scope drops the test's own reference, so the queued block holds the last one
        // and the destructor runs when the queue lets go of that block.
        auto owner = std::make_shared<SchedulesOnDestruction>(&ran);
        dispatch_async(dispatch_get_main_queue(), [owner] {});
    }
    // One call is enough: the work scheduled by the destructor is due at the same instant and is
    // picked up in the same drain.
    dispatch_control::run_due();
    EXPECT_TRUE(ran);
}

}  // namespace
