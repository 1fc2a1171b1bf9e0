/*
 * Checks timer sources on the main queue under the virtual clock: when they fire, how missed
 * firings merge, and what suspending, cancelling, rescheduling or dropping the handle does. A
 * source is created, given a schedule and a handler, then resumed; only after that does advancing
 * the clock make it fire. The fixture records each firing relative to its own creation, and tests
 * of lifetime watch the source through a weak pointer. Passing null instead of a source is
 * accepted, but resuming once too often is fatal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dispatch/dispatch.h"
#include "dispatch/dispatch_control.h"

namespace {

constexpr std::uint64_t ms = NSEC_PER_MSEC;

// A timer on the main queue that records the clock at each firing, relative to the
// moment the fixture was made.
class TimerTest : public ::testing::Test {
protected:
    // Returns the timer still suspended, so the caller must resume it. The handler uses the
    // fixture and must not run after the fixture is gone.
    dispatch_source_t make_timer(dispatch_time_t start, std::uint64_t interval) {
        dispatch_source_t timer = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
        dispatch_source_set_timer(timer, start, interval, 0);
        dispatch_source_set_event_handler(timer, [this] { firings.push_back(dispatch_control::now() - m_start); });
        return timer;
    }

    // Clock readings in nanoseconds since the fixture was made, one for each run of the default
    // handler.
    std::vector<std::uint64_t> firings;

private:
    dispatch_time_t m_start = dispatch_control::now();
};

TEST_F(TimerTest, RepeatsFromItsStartAtEachInterval) {
    struct Case {
        const char* name;
        std::int64_t start_offset;
        std::uint64_t interval;
        std::uint64_t advance;
        std::vector<std::uint64_t> expected;
    };
    // Each case runs in a fresh fixture so that clocks do not carry over.
    const Case cases[] = {
        {"starts now", 0, 300 * ms, 1000 * ms, {0, 300 * ms, 600 * ms, 900 * ms}},
        {"starts later", 250 * ms, 300 * ms, 1000 * ms, {250 * ms, 550 * ms, 850 * ms}},
        {"fires exactly at the window's end", 0, 500 * ms, 1000 * ms, {0, 500 * ms, 1000 * ms}},
        {"one-shot with interval 0", 100 * ms, 0, 1000 * ms, {100 * ms}},
        {"one-shot with interval FOREVER", 100 * ms, DISPATCH_TIME_FOREVER, 1000 * ms, {100 * ms}},
        // Firings missed before the queue ran are merged into one.
        {"started in the past", -1000 * std::int64_t(ms), 300 * ms, 500 * ms, {0, 200 * ms, 500 * ms}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        firings.clear();
        // The clock runs on from one case to the next, so each case measures from its own base.
        // That is also why the default handler, which counts from the fixture's creation, is
        // replaced below.
        const dispatch_time_t base = dispatch_control::now();
        dispatch_source_t timer = make_timer(dispatch_time(DISPATCH_TIME_NOW, c.start_offset), c.interval);
        std::vector<std::uint64_t> relative;
        dispatch_source_set_event_handler(timer, [&] { relative.push_back(dispatch_control::now() - base); });
        dispatch_resume(timer);
        dispatch_control::advance(c.advance);
        dispatch_source_cancel(timer);
        // For the start in the past, the schedule falls at -1000, -700, -400, -100, 200 and 500
        // ms. The four missed firings become one at 0, and the rest keep to the original rhythm.
        EXPECT_EQ(relative, c.expected);
    }
}

// The schedule counts from when it was set, not from the resume. By 300 ms the firings for 0, 100,
// 200 and 300 are all due and merge into one.
TEST_F(TimerTest, DoesNotFireUntilResumedAndCountsAsActiveOnlyThen) {
    dispatch_source_t timer = make_timer(DISPATCH_TIME_NOW, 100 * ms);
    dispatch_control::advance(300 * ms);
    EXPECT_TRUE(firings.empty());
    EXPECT_EQ(dispatch_control::active_timer_count(), 0u);

    dispatch_resume(timer);
    EXPECT_EQ(dispatch_control::active_timer_count(), 1u);
    // A timer is not one-shot work: waiting for idle does not wait for it.
    EXPECT_FALSE(dispatch_control::has_pending_blocks());
    // A step of zero runs whatever is due without moving the clock.
    dispatch_control::advance(0);
    EXPECT_EQ(firings, (std::vector<std::uint64_t>{300 * ms}));
}

// Cancellation is final: a new schedule and a new handler have no effect afterwards. The new
// handler would push a value no clock reading here could match, so a stray firing would stand out
// in the list.
TEST_F(TimerTest, CancelStopsItForGood) {
    dispatch_source_t timer = make_timer(DISPATCH_TIME_NOW, 100 * ms);
    dispatch_resume(timer);
    dispatch_control::advance(150 * ms);
    EXPECT_EQ(dispatch_source_testcancel(timer), 0);
    dispatch_source_cancel(timer);
    EXPECT_NE(dispatch_source_testcancel(timer), 0);
    // Nothing brings it back.
    dispatch_source_set_timer(timer, DISPATCH_TIME_NOW, 10 * ms, 0);
    dispatch_source_set_event_handler(timer, [this] { firings.push_back(~0ull); });
    dispatch_control::advance(1000 * ms);
    // Firings at 0 and 100 ms came before the cancel at 150, and nothing is added in the following
    // second.
    EXPECT_EQ(firings, (std::vector<std::uint64_t>{0, 100 * ms}));
    EXPECT_EQ(dispatch_control::active_timer_count(), 0u);
    EXPECT_EQ(dispatch_control::next_due(), std::nullopt);
}

// The source holds its handler and the handler holds the source, a cycle that keeps both alive
// after the handle goes out of scope.
TEST_F(TimerTest, CancelFromItsOwnHandlerEndsItAndFreesIt) {
    std::weak_ptr<dispatch_source_s> watch;
    int count = 0;
    {
        dispatch_source_t timer = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
        watch = timer;
        dispatch_source_set_timer(timer, DISPATCH_TIME_NOW, 100 * ms, 0);
        // The handler owns its own source, as a handler that cancels itself does.
        dispatch_source_set_event_handler(timer, [timer, &count] {
            // The third firing, at 200 ms, cancels the source from within its own handler. The
            // handler is still executing at that point, so its captures must last until it
            // returns.
            if (++count == 3) dispatch_source_cancel(timer);
        });
        dispatch_resume(timer);
    }
    dispatch_control::advance(2000 * ms);
    EXPECT_EQ(count, 3);
    // Cancelling released the handler, which broke the cycle.
    EXPECT_TRUE(watch.expired());
}

// Once resumed, a timer is kept alive without any handle held by the caller. By 250 ms it has
// fired at 0, 100 and 200.
TEST_F(TimerTest, DroppedHandleKeepsFiringUntilCancelled) {
    std::weak_ptr<dispatch_source_s> watch;
    {
        dispatch_source_t timer = make_timer(DISPATCH_TIME_NOW, 100 * ms);
        dispatch_resume(timer);
        watch = timer;
    }
    dispatch_control::advance(250 * ms);
    EXPECT_EQ(firings.size(), 3u);
    ASSERT_FALSE(watch.expired());

    // The locked pointer lives only for this statement. Once cancelled, the source has no other
    // owner, so it is gone by the next line.
    dispatch_source_cancel(watch.lock());
    EXPECT_TRUE(watch.expired());
    dispatch_control::advance(1000 * ms);
    EXPECT_EQ(firings.size(), 3u);
}

// Before the first resume nothing but the handle owns the source, so letting go of it frees the
// source and its handler at once.
TEST_F(TimerTest, DroppedHandleOfAnUnresumedTimerFreesIt) {
    std::weak_ptr<dispatch_source_s> watch;
    {
        dispatch_source_t timer = make_timer(DISPATCH_TIME_NOW, 100 * ms);
        watch = timer;
    }
    EXPECT_TRUE(watch.expired());
    dispatch_control::advance(500 * ms);
    EXPECT_TRUE(firings.empty());
}

// The new schedule counts from 100 ms, the time of the call: 150, then every 400, giving 550 and
// 950. The old firing due at 200 is dropped.
TEST_F(TimerTest, SettingTheTimerAgainReplacesTheSchedule) {
    dispatch_source_t timer = make_timer(DISPATCH_TIME_NOW, 100 * ms);
    dispatch_resume(timer);
    dispatch_control::advance(100 * ms);
    dispatch_source_set_timer(timer, dispatch_time(DISPATCH_TIME_NOW, 50 * ms), 400 * ms, 0);
    dispatch_control::advance(1000 * ms);
    EXPECT_EQ(firings, (std::vector<std::uint64_t>{0, 100 * ms, 150 * ms, 550 * ms, 950 * ms}));

    // FOREVER disarms it without cancelling.
    dispatch_source_set_timer(timer, DISPATCH_TIME_FOREVER, 100 * ms, 0);
    dispatch_control::advance(1000 * ms);
    EXPECT_EQ(firings.size(), 5u);
    EXPECT_EQ(dispatch_source_testcancel(timer), 0);
}

// The firings due from 100 to 500 ms pass while the timer is suspended and merge into one at the
// resume, 550. The next comes at 600, not 650, because the schedule itself never moved.
TEST_F(TimerTest, SuspendedTimerFiresOnceWhenResumed) {
    dispatch_source_t timer = make_timer(DISPATCH_TIME_NOW, 100 * ms);
    dispatch_resume(timer);
    dispatch_control::advance(50 * ms);
    dispatch_suspend(timer);
    EXPECT_EQ(dispatch_control::active_timer_count(), 0u);
    dispatch_control::advance(500 * ms);
    dispatch_resume(timer);
    dispatch_control::advance(100 * ms);
    // The firing missed while suspended comes at once; the rhythm then continues.
    EXPECT_EQ(firings, (std::vector<std::uint64_t>{0, 550 * ms, 600 * ms}));
}

// All three are due at 100 ms, so the order in which they were scheduled decides. Timers and
// blocks therefore have to share a single sequence, not sit in separate lists drained in turn.
TEST_F(TimerTest, FiringsAndBlocksShareOneOrder) {
    std::vector<std::string> order;
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 100 * ms), dispatch_get_main_queue(), [&] { order.push_back("block"); });
    dispatch_source_t timer = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    dispatch_source_set_timer(timer, dispatch_time(DISPATCH_TIME_NOW, 100 * ms), 0, 0);
    dispatch_source_set_event_handler(timer, [&] { order.push_back("timer"); });
    dispatch_resume(timer);
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 100 * ms), dispatch_get_main_queue(), [&] { order.push_back("block 2"); });
    dispatch_control::advance(100 * ms);
    EXPECT_EQ(order, (std::vector<std::string>{"block", "timer", "block 2"}));
}

// Creating a source without a queue or a type yields null, and the other calls accept that null
// and do nothing, so a failed creation needs no check before each use.
TEST(TimerSource, NeutralAnswersForNil) {
    EXPECT_EQ(dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, nullptr), nullptr);
    EXPECT_EQ(dispatch_source_create(nullptr, 0, 0, dispatch_get_main_queue()), nullptr);
    dispatch_source_set_timer(nullptr, DISPATCH_TIME_NOW, 1, 0);
    dispatch_source_set_event_handler(nullptr, [] {});
    dispatch_resume(nullptr);
    dispatch_suspend(nullptr);
    dispatch_source_cancel(nullptr);
    EXPECT_EQ(dispatch_source_testcancel(nullptr), 0);
}

// A new source is suspended once, so it takes exactly one resume. Only the second call sits inside
// EXPECT_DEATH, so a failure of the first cannot be mistaken for the expected one.
TEST(TimerSourceDeathTest, OverResumeStops) {
    dispatch_source_t timer = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    dispatch_resume(timer);
    EXPECT_DEATH(dispatch_resume(timer), "over-resume");
}

}  // namespace
