// Arbitration among recognisers with the platform's defaults, on a floating-window
// chrome: a draggable, tappable bar holding a button, a label above it, and a
// handle (a button) with its own pan and double tap.

#include "objc/runtime_control.h"
#include "touch_test_support.h"

using namespace uikit_test;

namespace {

// Builds one window with the floating bar for each test and gives every recogniser and button
// event a tag, so a test can compare the whole log. An entry such as "bar-pan:1" is the tag and
// the recogniser's state: 1 began, 2 changed, 3 ended or recognised, 4 cancelled. In screen points
// the bar covers x 50 to 250 and y 50 to 80, the close button x 60 to 80 and the handle x 220 to
// 240, both y 55 to 75.
class Chrome : public ::testing::Test {
protected:
    void SetUp() override {
        window = make_window(CGRectMake(0, 0, 400, 400));
        floating = make_view(CGRectMake(50, 50, 200, 150));
        bar = make_view(CGRectMake(0, 0, 200, 30));
        add(window, floating);
        add(floating, bar);
        bar_pan = add_recognizer(bar, "UIPanGestureRecognizer", "bar-pan");
        bar_tap = add_recognizer(bar, "UITapGestureRecognizer", "bar-tap");
        handle = make_button(CGRectMake(170, 5, 20, 20));
        close = make_button(CGRectMake(10, 5, 20, 20));
        add(bar, handle);
        add(bar, close);
        log_control_events(close, "close");
        handle_pan = add_recognizer(handle, "UIPanGestureRecognizer", "handle-pan");
        handle_double = add_recognizer(handle, "UITapGestureRecognizer", "handle-double");
        // With two taps required, a lone tap on the handle can only leave this recogniser waiting
        // and then failed.
        send(handle_double, "setNumberOfTapsRequired:"_sel, 2ul);
        // The title lies above the buttons and takes no touches.
        Ref<> label = make_view("UILabel", CGRectMake(0, 0, 200, 30));
        // Added last, the label is in front of both buttons and covers the whole bar. Touches get
        // past it because a UILabel has user interaction off by default; otherwise the tests that
        // press a button would hit the label.
        add(bar, label);
    }
    // Screen points: the close button's centre, the handle's, and bare bar.
    const CGPoint on_close = CGPointMake(70, 65);
    // Each offset adds up through the tree: 50 for the floating view, 170 for the button and 10 to
    // its middle make x 230; 50, 5 and 10 make y 65.
    const CGPoint on_handle = CGPointMake(230, 65);
    // x 150 is 100 within the bar, between the close button, which ends at 30, and the handle,
    // which starts at 170.
    const CGPoint on_bar = CGPointMake(150, 65);

    // These references keep the views alive for the whole test. The recognisers below are plain
    // ids, so they stay valid only while their views hold them.
    Ref<> window, floating, bar, close, handle;
    id bar_pan = nil, bar_tap = nil, handle_pan = nil, handle_double = nil;
};

// The clock does not move between the press and the lift, so the hold time is zero and no time
// limit can fail the tap.
void tap_at(CGPoint p) {
    uikit_control::touch_down(p);
    uikit_control::touch_up();
}

// Moves in two steps, the midpoint and then the end. When the midpoint is already 10 points away,
// a pan begins on the first move and changes on the second, which gives the 1, 2, 3 the tests
// expect.
void drag(CGPoint from, CGPoint to) {
    uikit_control::touch_down(from);
    uikit_control::touch_move(CGPointMake((from.x + to.x) / 2, (from.y + to.y) / 2));
    uikit_control::touch_move(to);
    uikit_control::touch_up();
}

TEST_F(Chrome, AButtonInsideTheTappableBarFiresAndTheBarsTapDoesNot) {
    // touch_down returns the view that was hit, which lets the test check the hit itself and not
    // just the events that follow.
    EXPECT_EQ(uikit_control::touch_down(on_close), close.get()) << "the label above lets the touch through";
    uikit_control::touch_up();
    // take_log also empties the log, so each expectation covers what happened since the one
    // before. The missing bar-tap entry is the point here: the button keeps the tap for its own
    // action.
    EXPECT_EQ(take_log(), (Log{"close:down", "close:up-inside"}));
    tap_at(on_bar);
    EXPECT_EQ(take_log(), (Log{"bar-tap:3"}));
}

TEST_F(Chrome, DraggingTheBarPansItAndTakesTheTouchFromTheButtonItStartedOn) {
    // The midpoint is y 132.5, 67.5 points from the start, so the first move is enough both to
    // begin the pan and to fail the tap.
    drag(on_bar, CGPointMake(150, 200));
    EXPECT_EQ(take_log(), (Log{"bar-pan:1", "bar-pan:2", "bar-pan:3"})) << "the bar's tap fails";
    drag(on_close, CGPointMake(70, 200));
    // The button hears the press at once, before anything is decided. When the bar's pan begins,
    // the button's touch is cancelled first and the pan's action follows, so no up-inside can
    // fire.
    EXPECT_EQ(take_log(), (Log{"close:down", "close:cancel", "bar-pan:1", "bar-pan:2", "bar-pan:3"}));
}

TEST_F(Chrome, DraggingTheHandleMovesOnlyTheHandlesPan) {
    // The midpoint (265, 92.5) is about 44 points away, far enough for the bar's pan as well, so
    // distance does not decide between the two. The pan on the deeper view wins. The end point
    // lies outside the bar, which does not stop the gesture.
    drag(on_handle, CGPointMake(300, 120));
    EXPECT_EQ(take_log(), (Log{"handle-pan:1", "handle-pan:2", "handle-pan:3"}));
    // The losing pan must be back at possible, ready for the next touch, and not left in a failed
    // state.
    EXPECT_EQ(state_of(bar_pan), UIGestureRecognizerStatePossible);
}

TEST_F(Chrome, ADoubleTapOnTheHandleIsTheHandlesAndASingleOneIsNobodys) {
    tap_at(on_handle);
    // 150 ms is within the 300 ms allowed between two taps.
    wait_ms(150);
    tap_at(on_handle);
    EXPECT_EQ(take_log(), (Log{"handle-double:3"})) << "the bar's single tap does not take the handle's taps";
    tap_at(on_handle);
    // Outlasts the wait for a second tap, so that a bar tap held back until the double tap failed
    // would show up in the log. None does, because the handle is a button.
    wait_ms(1000);
    EXPECT_EQ(take_log(), Log{});
}

TEST_F(Chrome, AWaitingDoubleTapDoesNotHoldBackASingleTapUnlessToldTo) {
    Ref<> pad = make_view(CGRectMake(40, 0, 40, 30));  // a plain view, not a control
    // The pad goes in after the label and so lies in front of it. It covers x 90 to 130 on the
    // screen, which puts on_pad at its centre.
    add(bar, pad);
    id pad_double = add_recognizer(pad, "UITapGestureRecognizer", "pad-double");
    send(pad_double, "setNumberOfTapsRequired:"_sel, 2ul);
    const CGPoint on_pad = CGPointMake(110, 65);

    tap_at(on_pad);
    EXPECT_EQ(take_log(), (Log{"bar-tap:3"})) << "at once, and the double tap fails";
    wait_ms(100);
    // Only 100 ms after the first tap, so the two would make a double tap if the first still
    // counted. It does not: the bar's tap was recognised and that failed the double tap.
    tap_at(on_pad);
    EXPECT_EQ(take_log(), (Log{"bar-tap:3"}));

    // Clears any tap still being counted, so the next part starts from recognisers at rest.
    wait_ms(1000);
    // From here the bar's tap may be recognised only after pad_double has failed, which takes the
    // full 300 ms when no second tap comes.
    send(bar_tap, "requireGestureRecognizerToFail:"_sel, pad_double);
    tap_at(on_pad);
    EXPECT_EQ(take_log(), Log{}) << "waits for the double tap to fail";
    // Stops 1 ms short of the limit; the next wait reaches exactly 300 ms, which pins the boundary
    // from both sides.
    wait_ms(299);
    EXPECT_EQ(take_log(), Log{});
    wait_ms(1);
    EXPECT_EQ(take_log(), (Log{"bar-tap:3"}));
    tap_at(on_pad);
    wait_ms(100);
    tap_at(on_pad);
    // Waits well past the 300 ms, so a single tap that was merely late would still be caught by
    // the next check.
    wait_ms(1000);
    EXPECT_EQ(take_log(), (Log{"pad-double:3"})) << "the double tap won, so the single one fails";
    // on_bar is x 150, outside the pad, so pad_double never gets this touch and has nothing to
    // fail.
    tap_at(on_bar);
    EXPECT_EQ(take_log(), (Log{"bar-tap:3"})) << "a requirement that takes no part does not hold it back";
}

TEST_F(Chrome, ADisabledButtonLeavesItsTapToTheBar) {
    // Disabling is all that changes from the first test, yet the log then holds no event from the
    // button at all.
    send(close, "setEnabled:"_sel, NO);
    tap_at(on_close);
    EXPECT_EQ(take_log(), (Log{"bar-tap:3"}));
}

// UIKit keeps a single tap for a control's own action only for UIButton, UISwitch,
// UIStepper, UISegmentedControl and UIPageControl; any other control, a plain
// UIControl or a custom subclass, leaves it to the parent's tap recogniser.
TEST_F(Chrome, OnlyTheListedControlsKeepTheirTapFromTheBar) {
    Class custom = make_subclass("UIControl", "CustomControl");
    // The class has to be registered before the loop makes an instance of it by name.
    objc_registerClassPair(custom);
    for (const char* kind : {"UIControl", class_getName(custom)}) {
        // On the screen this covers x 150 to 170 and y 55 to 75, so the tap at (160, 65) hits its
        // centre.
        Ref<> control = make_view(kind, CGRectMake(100, 5, 20, 20));
        add(bar, control);
        log_control_events(control, "control");
        tap_at(CGPointMake(160, 65));
        // The control hears the press, then loses the touch when the bar's tap is recognised on
        // the lift: a cancel takes the place of up-inside.
        EXPECT_EQ(take_log(), (Log{"control:down", "control:cancel", "bar-tap:3"})) << kind;
        // Takes this control out so that the next kind is tried alone on the bar, and the wait
        // below keeps its tap apart from this one.
        send(control, "removeFromSuperview"_sel);
        wait_ms(1000);
    }
}

// UILongPressGestureRecognizer's numberOfTapsRequired is 0 by default; with one, a
// tap must come first, and the press is the touch held after it.
TEST(LongPress, TapsRequiredComeBeforeThePress) {
    Ref<> window = make_window(CGRectMake(0, 0, 300, 300));
    Ref<> pad = make_view(CGRectMake(0, 0, 300, 300));
    add(window, pad);
    id press = add_recognizer(pad, "UILongPressGestureRecognizer", "press");
    EXPECT_EQ(send<unsigned long>(press, "numberOfTapsRequired"_sel), 0ul);
    send(press, "setNumberOfTapsRequired:"_sel, 1ul);
    EXPECT_EQ(send<unsigned long>(press, "numberOfTapsRequired"_sel), 1ul);

    uikit_control::touch_down(CGPointMake(50, 50));
    // 700 ms is past the default 500 ms, so this press would begin if no tap were required. Only
    // the missing tap keeps the log empty.
    wait_ms(700);
    uikit_control::touch_up();
    EXPECT_EQ(take_log(), Log{}) << "a press without the tap before it is no long press";
    wait_ms(1000);

    tap_at(CGPointMake(50, 50));
    wait_ms(100);
    // Two points away from the tap and 100 ms after it, the touch still counts as following it.
    // The 600 ms hold then passes the 500 ms duration, counted from this touch.
    uikit_control::touch_down(CGPointMake(52, 50));
    wait_ms(600);
    // Checked while the finger is still down: the press begins on the timer, not on the lift.
    EXPECT_EQ(take_log(), Log{"press:1"});
    uikit_control::touch_up();
    EXPECT_EQ(take_log(), Log{"press:3"});

    tap_at(CGPointMake(50, 50));
    wait_ms(1000);
    uikit_control::touch_down(CGPointMake(50, 50));
    wait_ms(600);
    uikit_control::touch_up();
    EXPECT_EQ(take_log(), Log{}) << "the press came too long after the tap";
}

TEST(Exclusivity, AHeldPressWinsOverTheDragThatFollows) {
    Ref<> window = make_window(CGRectMake(0, 0, 300, 300));
    Ref<> page = make_view(CGRectMake(0, 0, 300, 300));
    Ref<> icon = make_view(CGRectMake(20, 20, 60, 60));
    add(window, page);
    add(page, icon);
    add_recognizer(page, "UIPanGestureRecognizer", "page-pan");
    add_recognizer(icon, "UILongPressGestureRecognizer", "press");
    // The press begins at exactly 500 ms. The next move covers 40 points, enough for the page's
    // pan, but the begun press already owns the touch, so each move is just a change of the press.
    play({down(50, 50), wait(500), move(90, 50), move(120, 80), up()});
    EXPECT_EQ(take_log(), (Log{"press:1", "press:2", "press:2", "press:3"}));
    // Here the 40-point move comes at 100 ms, over the press's 10-point allowance, so the press
    // fails and the pan begins. Holding still for another second does not bring the press back.
    play({down(50, 50), wait(100), move(90, 50), wait(1000), move(120, 80), up()});
    EXPECT_EQ(take_log(), (Log{"page-pan:1", "page-pan:2", "page-pan:3"})) << "the press failed on the move";
}

// The touches a logging view hears while recognisers work on them.
class ViewTouches : public ::testing::Test {
protected:
    void SetUp() override {
        window = make_window(CGRectMake(0, 0, 300, 300));
        // The view logs each touch phase it hears under its tag, next to the recognisers' entries,
        // so the order between the two can be checked.
        view = make_logging_view(CGRectMake(0, 0, 200, 200), "view");
        add(window, view);
    }
    Ref<> window, view;
};

TEST_F(ViewTouches, ARecognisedTapCancelsTheViewsTouchUnlessToldNotTo) {
    id tap = add_recognizer(view, "UITapGestureRecognizer", "tap");
    play({down(50, 50), move(52, 50), up()});
    // The 2-point move is within the tap's allowance and reaches the view. On the lift the view is
    // told of the cancellation before the tap's action runs.
    EXPECT_EQ(take_log(), (Log{"view:began", "view:moved", "view:cancelled", "tap:3"}));
    send(tap, "setCancelsTouchesInView:"_sel, NO);
    play({down(50, 50), up()});
    // With cancelling off the view gets its ordinary end, but after the action, so the tap is
    // still handled first.
    EXPECT_EQ(take_log(), (Log{"view:began", "tap:3", "view:ended"}));
}

TEST_F(ViewTouches, APanTakesTheTouchWhenItBegins) {
    add_recognizer(view, "UIPanGestureRecognizer", "pan");
    // 5 points is too little for a pan, so the view hears that move. At 20 points the pan begins
    // and the view gets a cancellation in place of the move; the last move goes to the pan alone.
    play({down(50, 50), move(55, 50), move(70, 50), move(80, 50), up()});
    EXPECT_EQ(take_log(), (Log{"view:began", "view:moved", "view:cancelled", "pan:1", "pan:2", "pan:3"}));
    play({down(50, 50), move(55, 50), up()});
    EXPECT_EQ(take_log(), (Log{"view:began", "view:moved", "view:ended"})) << "a failed pan gives the touch back";
}

TEST_F(ViewTouches, TheEndWaitsForARecogniserThatMayStillRecognise) {
    id twice = add_recognizer(view, "UITapGestureRecognizer", "double");
    send(twice, "setNumberOfTapsRequired:"_sel, 2ul);
    play({down(50, 50), up()});
    // The finger is up, but the end is held back: delaysTouchesEnded is on by default and the
    // double tap may still succeed.
    EXPECT_EQ(take_log(), (Log{"view:began"}));
    wait_ms(300);
    EXPECT_EQ(take_log(), (Log{"view:ended"})) << "delivered once the double tap failed";
    play({down(50, 50), up(), wait(100), down(50, 50), up()});
    // The first tap's end is still held when the second touch begins, so the view hears two starts
    // in a row before anything is settled.
    EXPECT_EQ(take_log(), (Log{"view:began", "view:began", "view:cancelled", "view:cancelled", "double:3"}))
        << "both held ends become cancellations";
    send(twice, "setDelaysTouchesEnded:"_sel, NO);
    // With the delay off the end arrives at once, though the double tap is still waiting for a
    // second tap.
    play({down(50, 50), up()});
    EXPECT_EQ(take_log(), (Log{"view:began", "view:ended"}));
    wait_ms(1000);
}

TEST_F(ViewTouches, DelayedBeganReachesTheViewOnlyWhenNoRecogniserTakesTheTouch) {
    id press = add_recognizer(view, "UILongPressGestureRecognizer", "press");
    // Off by default. Switched on, it holds back the start of the touch until the press has either
    // failed or begun.
    send(press, "setDelaysTouchesBegan:"_sel, YES);
    // The press is still possible after the 2-point move, so the view has heard nothing yet. It
    // then gets a start and an end, without the small move.
    play({down(50, 50), move(52, 50), expect_state(0), up()}, press);
    EXPECT_EQ(take_log(), (Log{"view:began", "view:ended"})) << "released when the press failed on the lift";
    // The first move covers 20 points and fails the press, which lets the start through. Two moves
    // were made, but the view hears a single one.
    play({down(50, 50), move(70, 50), move(80, 50), up()});
    EXPECT_EQ(take_log(), (Log{"view:began", "view:moved", "view:ended"})) << "released when it failed on the move";
    // After 500 ms the press begins and the held start is dropped, so there is no cancellation
    // either: the view never knew of the touch.
    play({down(50, 50), wait(500), move(52, 50), up()});
    EXPECT_EQ(take_log(), (Log{"press:1", "press:2", "press:3"})) << "the view never hears of it";
}

// A delegate object answering the four questions as the test sets them.
struct Answers {
    // The initial values match what UIKit does without a delegate: begin, receive, and do not
    // recognise together. The tests set them by position, so the order of the fields matters.
    bool should_begin = true;
    bool should_receive = true;
    bool simultaneous = false;
};
// Global because the delegate's methods are lambdas turned into plain function pointers, which
// cannot capture anything.
Answers g_answers;

// Adds the methods before registering the class and then makes one instance by its name. The
// caller gets a reference it owns and has to adopt or release.
id make_delegate() {
    Class c = make_subclass("NSObject", "GestureDelegate");
    add_method(c, "gestureRecognizerShouldBegin:"_sel, +[](id, SEL, id) -> BOOL { return g_answers.should_begin; });
    add_method(c, "gestureRecognizer:shouldReceiveTouch:"_sel,
               +[](id, SEL, id, id) -> BOOL { return g_answers.should_receive; });
    add_method(c, "gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:"_sel,
               +[](id, SEL, id, id) -> BOOL { return g_answers.simultaneous; });
    objc_registerClassPair(c);
    return make_object(class_getName(c)).take();
}

TEST_F(ViewTouches, TheDelegateDecides) {
    // Held here for the whole test, since UIKit recognisers do not keep their delegate alive.
    Ref<> delegate = adopt(make_delegate());
    // inner is a plain view that does not log. The touches hit it first and reach the logging view
    // because a UIView passes touches it does not handle up to its superview.
    Ref<> inner = make_view(CGRectMake(0, 0, 100, 100));
    add(view, inner);
    id outer_pan = add_recognizer(view, "UIPanGestureRecognizer", "outer");
    id inner_pan = add_recognizer(inner, "UIPanGestureRecognizer", "inner");
    send(inner_pan, "setDelegate:"_sel, delegate.get());
    EXPECT_EQ(send<id>(inner_pan, "delegate"_sel), delegate.get());
    // A single 30-point move begins a pan at once, so a winning pan logs 1 and 3 with no change
    // between them.
    const std::vector<Step> drag = {down(50, 50), move(80, 50), up()};

    g_answers = {false, true, false};
    play(drag);
    EXPECT_EQ(take_log(), (Log{"view:began", "view:cancelled", "outer:1", "outer:3"})) << "refused, so the outer one";
    g_answers = {true, false, false};
    play(drag);
    EXPECT_EQ(take_log(), (Log{"view:began", "view:cancelled", "outer:1", "outer:3"})) << "never received the touch";
    g_answers = {true, true, true};
    play(drag);
    // Within each phase the inner recogniser's action comes before the outer one's.
    EXPECT_EQ(take_log(), (Log{"view:began", "view:cancelled", "inner:1", "outer:1", "inner:3", "outer:3"}))
        << "both at once";
    (void)outer_pan;
}

TEST_F(ViewTouches, DisablingCancelsABegunGestureAndRemovingDropsItSilently) {
    id pan = add_recognizer(view, "UIPanGestureRecognizer", "pan");
    play({down(50, 50), move(80, 50)});
    // The pan has begun, so switching it off must end the gesture: its target hears state 4 and
    // can undo the drag.
    send(pan, "setEnabled:"_sel, NO);
    EXPECT_EQ(state_of(pan), UIGestureRecognizerStateCancelled) << "until the finger lifts";
    play({move(90, 50), up(), expect_state(0)}, pan);
    EXPECT_EQ(take_log(), (Log{"view:began", "view:cancelled", "pan:1", "pan:4"}));
    // 30 points would begin the pan if it were enabled, but here the view keeps the touch and
    // hears the move.
    play({down(50, 50), move(80, 50)});
    EXPECT_EQ(take_log(), (Log{"view:began", "view:moved"})) << "a disabled recogniser receives nothing";
    // Ends the open touch and throws away its entries, so the next expectation starts from an
    // empty log.
    uikit_control::touch_up();
    take_log();

    send(pan, "setEnabled:"_sel, YES);
    play({down(50, 50), move(80, 50)});
    {
        // Removal may drop the last reference to the recogniser, so it is held while its view and
        // state are read. pan is not used after this block.
        Ref<> keep = pan;
        send(view, "removeGestureRecognizer:"_sel, pan);
        EXPECT_EQ(send<id>(pan, "view"_sel), nil);
        EXPECT_EQ(state_of(pan), UIGestureRecognizerStatePossible);
    }
    play({move(100, 50), up()});
    // Neither a cancel nor an end is sent to the pan's target, unlike the disabling above, and the
    // view, already cancelled, does not hear the lift.
    EXPECT_EQ(take_log(), (Log{"view:began", "view:cancelled", "pan:1"})) << "no action once removed";
}

// A handler that closes the window it drags hears once that the drag is over, while
// it is still alive, and never of the rest: it is freed with the window. The touch
// keeps the view it began in alive until it ends.
TEST_F(ViewTouches, ViewsLeavingTheWindowMidGestureEndTheirRecognisersGestures) {
    // Static so that the capture-free lambdas below can reach it.
    static id target_to_free = nil;
    Class closer = make_subclass("NSObject", "Closer");
    add_method(closer, "dragged:"_sel, +[](id, SEL, id recognizer) {
        touch_log().push_back("dragged:" + std::to_string(state_of(recognizer)));
        if (state_of(recognizer) == UIGestureRecognizerStateChanged) {
            // Taking the view out cancels its pan before the call returns, so this method is
            // entered again with state 4. That is why "dragged:4" comes before "removed" in the
            // log.
            send(send<id>(recognizer, "view"_sel), "removeFromSuperview"_sel);
            touch_log().push_back("removed");
            // The release is put off to the main queue because the target's own method is still
            // running. Clearing the variable in the same step prevents a second release.
            dispatch_async(dispatch_get_main_queue(), [] { objc_release(std::exchange(target_to_free, nil)); });
        }
    });
    objc_registerClassPair(closer);
    target_to_free = make_object(class_getName(closer)).take();
    {
        Ref<> inner = make_view(CGRectMake(0, 0, 100, 100));
        Ref<> grip = make_view(CGRectMake(0, 0, 50, 50));
        add(view, inner);
        add(inner, grip);
        // The recogniser does not own its target, so the target needs the reference in
        // target_to_free to stay alive through the drag.
        Ref<> pan = adopt(send<id>(send<id>(cls("UIPanGestureRecognizer"), "alloc"_sel), "initWithTarget:action:"_sel,
                                   target_to_free, "dragged:"_sel));
        send(inner, "addGestureRecognizer:"_sel, pan.get());
        add_recognizer(grip, "UILongPressGestureRecognizer", "press");
    }
    // The 20-point move begins the pan and the next one is the change that removes the view. The
    // local references are gone by then, so after the removal only the running touch keeps the
    // views.
    play({down(20, 20), move(40, 20), move(60, 20)});
    EXPECT_EQ(take_log(), (Log{"view:began", "view:cancelled", "dragged:1", "dragged:2", "dragged:4", "removed"}));
    dispatch_control::run_due();
    EXPECT_EQ(target_to_free, nil);
    // The finger is still down on views that have left the window. The move and the lift must
    // reach neither the recognisers nor the freed target.
    play({move(80, 20), up()});
    EXPECT_EQ(take_log(), Log{});
    EXPECT_EQ(live_instance_count("UIPanGestureRecognizer"), 0);
    EXPECT_EQ(live_instance_count("UILongPressGestureRecognizer"), 0);
    EXPECT_EQ(live_instance_count("UITouch"), 0);
    // The fixture still holds its logging view and its window, and neither is counted here.
    EXPECT_EQ(live_instance_count("UIView"), 0) << "the views that left are freed once the touch ends";
}

TEST_F(ViewTouches, ActionsGoToEveryTargetInTheirOwnForm) {
    // Counts across both taps and is never reset, hence the expected 1 and then 2.
    static int bare_calls = 0;
    Class c = make_subclass("NSObject", "BareTarget");
    add_method(c, "ping"_sel, +[](id, SEL) { ++bare_calls; });
    objc_registerClassPair(c);
    Ref<> bare = make_object(class_getName(c));
    id tap = add_recognizer(view, "UITapGestureRecognizer", "tap");
    send(tap, "addTarget:action:"_sel, bare.get(), "ping"_sel);
    send(tap, "addTarget:action:"_sel, bare.get(), "ping"_sel);
    play({down(50, 50), up()});
    EXPECT_EQ(bare_calls, 1) << "a pair is kept once; an action without arguments is sent without";
    EXPECT_EQ(take_log(), (Log{"view:began", "view:cancelled", "tap:3"}));
    // A nil target stands for every target with this action. It takes away the logging target,
    // whose entry is missing below, and leaves ping in place.
    send(tap, "removeTarget:action:"_sel, nil, "handle:"_sel);
    play({down(50, 50), up()});
    EXPECT_EQ(bare_calls, 2);
    EXPECT_EQ(take_log(), (Log{"view:began", "view:cancelled"}));
}

}  // namespace
