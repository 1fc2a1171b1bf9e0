// UIControl's touch tracking: control events from touch sequences, the 70-point
// margin, cancellation by a recogniser and by the system, disabled controls.

#include "touch_test_support.h"

using namespace uikit_test;

namespace {

// A 50 × 40 button at (100, 100) of the screen: inside, with the margin, is
// x in [30, 220) and y in [30, 210).
class Tracking : public ::testing::Test {
protected:
    // The window starts at the screen's origin, so screen points and holder points are the same.
    // The holder logs its own touches beneath the button, which lets a test tell whether a touch
    // stayed with the control or went on to its superview.
    void SetUp() override {
        window = make_window(CGRectMake(0, 0, 400, 400));
        holder = make_logging_view(CGRectMake(0, 0, 400, 400), "holder");
        add(window, holder);
        button = make_button(CGRectMake(100, 100, 50, 40));
        add(holder, button);
        log_control_events(button, "b");
    }
    // Takes the getter's name as text and looks up the selector at run time, so one helper reads
    // each BOOL property the tests need.
    bool flag(const char* getter) { return send<BOOL>(button, sel_registerName(getter)); }
    Ref<> window, holder, button;
};

TEST_F(Tracking, EventsFromTouchSequences) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Log expected;
    };
    // A move that crosses the margin reports two events, the crossing first and then the drag;
    // later moves on the same side report only the drag. The margin matters only once tracking has
    // begun: (90, 120) lies within it, yet a touch starting there is never the control's, even
    // after it moves onto the button.
    const Case cases[] = {
        {"tap", {down(125, 120), up()}, {"b:down", "b:up-inside"}},
        {"drag within the margin",
         {down(125, 120), move(219, 209), up()},
         {"b:down", "b:drag-inside", "b:up-inside"}},
        {"drag past 70 points to the right",
         {down(125, 120), move(220, 120), up()},
         {"b:down", "b:drag-exit", "b:drag-outside", "b:up-outside"}},
        {"drag past 70 points upwards", {down(125, 120), move(125, 29), up()},
         {"b:down", "b:drag-exit", "b:drag-outside", "b:up-outside"}},
        {"out and back in",
         {down(125, 120), move(300, 120), move(310, 120), move(130, 120), up()},
         {"b:down", "b:drag-exit", "b:drag-outside", "b:drag-outside", "b:drag-enter", "b:drag-inside", "b:up-inside"}},
        {"taken away by the system", {down(125, 120), move(126, 120), cancel()}, {"b:down", "b:drag-inside", "b:cancel"}},
        {"a touch that began beside the control", {down(90, 120), move(125, 120), up()}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        play(c.steps);
        std::vector<std::string> events;
        // Keeps the button's entries only. In the last case the touch belongs to the holder, whose
        // own log lines would otherwise count as events.
        for (const std::string& entry : take_log())
            if (entry.rfind("b:", 0) == 0) events.push_back(entry);
        EXPECT_EQ(events, c.expected);
        wait_ms(1000);  // no tap counts across cases
    }
}

// Sends the touch one step at a time so that the flags can be read between steps. Tracking lasts
// from touch down to touch up, while highlight and inside follow the finger across the margin.
TEST_F(Tracking, TrackingHighlightAndInsideFollowTheFinger) {
    EXPECT_FALSE(flag("isTracking"));
    uikit_control::touch_down(CGPointMake(125, 120));
    EXPECT_TRUE(flag("isTracking"));
    EXPECT_TRUE(flag("isHighlighted"));
    EXPECT_TRUE(flag("isTouchInside"));
    EXPECT_EQ(send<unsigned long>(button, "state"_sel), UIControlStateHighlighted);
    uikit_control::touch_move(CGPointMake(300, 120));
    EXPECT_TRUE(flag("isTracking"));
    EXPECT_FALSE(flag("isHighlighted"));
    EXPECT_FALSE(flag("isTouchInside"));
    // x = 200 is 50 points past the button's right edge at 150, so within the margin.
    uikit_control::touch_move(CGPointMake(200, 120));
    EXPECT_TRUE(flag("isHighlighted")) << "70 points out still counts as inside";
    uikit_control::touch_up();
    EXPECT_FALSE(flag("isTracking"));
    EXPECT_FALSE(flag("isHighlighted"));
    EXPECT_EQ(take_log(), (Log{"b:down", "b:drag-exit", "b:drag-outside", "b:drag-enter", "b:drag-inside", "b:up-inside"}))
        << "the control keeps the touch: the holder hears nothing";
}

TEST_F(Tracking, ARecogniserThatTakesTheTouchCancelsTheControlsTracking) {
    add_recognizer(holder, "UIPanGestureRecognizer", "pan");
    // The first move, 5 points, is too short for the pan and still reaches the button. The second,
    // 20 points from the start, begins the pan: the button gets its cancel before the pan's action
    // runs with state 1 (began). The lift then goes to the pan as state 3 (ended), with no up
    // event for the button.
    play({down(125, 120), move(130, 120), move(145, 120), up()});
    EXPECT_EQ(take_log(), (Log{"b:down", "b:drag-inside", "b:cancel", "pan:1", "pan:3"}));
    EXPECT_FALSE(flag("isHighlighted"));
}

TEST_F(Tracking, ARepeatedTouchDownComesWithAQuickSecondTap) {
    // The repeat is reported in addition to the ordinary down and after it. The second touch may
    // land a little away from the first, here by 2 points and 1.
    play({down(125, 120), up(), wait(250), down(127, 121), up()});
    EXPECT_EQ(take_log(), (Log{"b:down", "b:up-inside", "b:down", "b:down-repeat", "b:up-inside"}));
    // The leading wait keeps the earlier pair of taps from counting towards this one.
    play({wait(1000), down(125, 120), up(), wait(300), down(125, 120), up()});
    EXPECT_EQ(take_log(), (Log{"b:down", "b:up-inside", "b:down", "b:up-inside"})) << "0.3 s is too late to repeat, as for a double tap";
}

TEST_F(Tracking, ADisabledControlFollowsNothingAndPassesItsTouchesOn) {
    send(button, "setEnabled:"_sel, NO);
    // The holder gets the whole sequence, and the button logs neither a down nor a cancel.
    play({down(125, 120), move(130, 120), up()});
    EXPECT_EQ(take_log(), (Log{"holder:began", "holder:moved", "holder:ended"}));
    EXPECT_FALSE(flag("isHighlighted"));
}

TEST_F(Tracking, TheTrackingStepsAreMessagesASubclassMayChange) {
    Class picky = make_subclass("UIButton", "PickyButton");
    // Accepts only touches on the left half of the 50-point button, measured in the button's own
    // coordinates.
    add_method(picky, "beginTrackingWithTouch:withEvent:"_sel, +[](id, SEL, id touch, id) -> BOOL {
        return send<CGPoint>(touch, "locationInView:"_sel, send<id>(touch, "view"_sel)).x < 25;
    });
    // Goes on only while the finger is above y = 60 in the button's coordinates, which is closer
    // than the margin's own limit of 110.
    add_method(picky, "continueTrackingWithTouch:withEvent:"_sel, +[](id, SEL, id touch, id) -> BOOL {
        return send<CGPoint>(touch, "locationInView:"_sel, send<id>(touch, "view"_sel)).y < 60;
    });
    objc_registerClassPair(picky);
    Ref<> left_half = adopt(send<id>(send<id>(picky, "alloc"_sel), "initWithFrame:"_sel, CGRectMake(100, 200, 50, 40)));
    add(holder, left_half);
    log_control_events(left_half, "p");
    // (140, 220) is x = 40 in the button, so tracking is declined. The empty log also shows that
    // the holder hears nothing, unlike with a disabled control.
    play({down(140, 220), up()});
    EXPECT_EQ(take_log(), Log{}) << "declined: the touch began on the right half";
    // The moves are y = 50 and y = 70 in the button. The second is still within the margin, so
    // only the NO from the override silences it, and the lift after it reports nothing either.
    play({wait(1000), down(110, 220), move(112, 250), move(112, 270), up()});
    EXPECT_EQ(take_log(), (Log{"p:down", "p:drag-inside"})) << "stopped following once it answered NO";
}

}  // namespace
