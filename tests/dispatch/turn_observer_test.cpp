/*
 * Checks that work on the main queue runs in turns, with registered callbacks fired before and
 * after each one. The fixture installs two observers that append to a shared trace, the work
 * appends its own name, and each fixture test compares the whole trace with the expected order.
 * Queued blocks and timer firings wait until a test calls advance or run_due, while run_as_turn
 * runs host work at once. The two death tests do without the fixture, because they expect the
 * process to stop.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "dispatch/dispatch.h"
#include "dispatch/dispatch_control.h"

namespace {

using Trace = std::vector<std::string>;

// Two observers, registered in order: the first wraps the second.
class TurnTest : public ::testing::Test {
protected:
    // The callbacks hold a raw this, so TearDown has to unregister them before the fixture goes
    // away.
    void SetUp() override {
        m_lower = dispatch_control::add_turn_observer([this] { trace.push_back("lower before"); },
                                                      [this] { trace.push_back("lower after"); });
        m_upper = dispatch_control::add_turn_observer([this] { trace.push_back("upper before"); },
                                                      [this] { trace.push_back("upper after"); });
    }
    void TearDown() override {
        dispatch_control::remove_turn_observer(m_lower);
        dispatch_control::remove_turn_observer(m_upper);
    }

    Block<void()> work(std::string name) {
        // The name is captured by value because a queued block runs after this call has returned.
        return [this, name] { trace.push_back(name); };
    }
    static Trace turn(const std::string& name) {
        return {"lower before", "upper before", name, "upper after", "lower after"};
    }
    static Trace concat(std::initializer_list<Trace> parts) {
        Trace all;
        for (const Trace& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    Trace trace;
    dispatch_control::TurnObserverId m_lower = 0;
    dispatch_control::TurnObserverId m_upper = 0;
};

TEST_F(TurnTest, EveryBlockAndFiringIsATurn) {
    dispatch_async(dispatch_get_main_queue(), work("a"));
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 10), dispatch_get_main_queue(), work("b"));
    dispatch_source_t timer = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0, dispatch_get_main_queue());
    dispatch_source_set_timer(timer, dispatch_time(DISPATCH_TIME_NOW, 20), 10, 0);
    dispatch_source_set_event_handler(timer, work("tick"));
    dispatch_resume(timer);
    // Deadlines fall at 10, 20 and 30, and advance includes its end point, so b runs once and the
    // timer ticks twice.
    dispatch_control::advance(30);
    dispatch_source_cancel(timer);
    EXPECT_EQ(trace, concat({turn("a"), turn("b"), turn("tick"), turn("tick")}));
}

TEST_F(TurnTest, HostWorkIsATurnAndNestedHostWorkJoinsIt) {
    EXPECT_FALSE(dispatch_control::in_turn());
    dispatch_control::run_as_turn([this] {
        trace.push_back(dispatch_control::in_turn() ? "touch in turn" : "touch outside");
        dispatch_control::run_as_turn(work("nested"));
    });
    EXPECT_FALSE(dispatch_control::in_turn());
    EXPECT_EQ(trace, (Trace{"lower before", "upper before", "touch in turn", "nested", "upper after", "lower after"}));
}

TEST_F(TurnTest, ObserverChangesTakeEffectFromTheNextTurn) {
    dispatch_control::TurnObserverId late = 0;
    dispatch_async(dispatch_get_main_queue(), [&] {
        trace.push_back("first");
        // The observers in force are settled when a turn begins: late stays silent in this one,
        // and the removed upper still gets its after call. TearDown removes m_upper a second time,
        // so removing an id that is already gone must be harmless.
        late = dispatch_control::add_turn_observer([this] { trace.push_back("late before"); },
                                                   [this] { trace.push_back("late after"); });
        dispatch_control::remove_turn_observer(m_upper);
    });
    dispatch_async(dispatch_get_main_queue(), work("second"));
    dispatch_control::run_due();
    dispatch_control::remove_turn_observer(late);
    EXPECT_EQ(trace, concat({turn("first"), {"lower before", "late before", "second", "late after", "lower after"}}));
}

TEST_F(TurnTest, NullHalvesAreSkipped) {
    dispatch_control::TurnObserverId only_after = dispatch_control::add_turn_observer(nullptr, [this] {
        trace.push_back("only after");
    });
    dispatch_control::run_as_turn(work("w"));
    dispatch_control::remove_turn_observer(only_after);
    EXPECT_EQ(trace, (Trace{"lower before", "upper before", "w", "only after", "upper after", "lower after"}));
}

TEST(TurnDeathTest, DrainingFromInsideATurnStops) {
    // advance would start new turns within the open one, so it ends the process with a message.
    // The statement runs in a child process, and the test itself goes on.
    EXPECT_DEATH(dispatch_control::run_as_turn([] { dispatch_control::advance(1); }), "outside a turn");
}

TEST(TurnDeathTest, DrivingFromAnotherThreadStops) {
    EXPECT_DEATH(std::thread([] { dispatch_control::run_due(); }).join(), "main thread");
}

}  // namespace
