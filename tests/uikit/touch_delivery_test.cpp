// Touch delivery from the host's finger: the touch and event objects, the hit view
// keeping its touch, the responder chain, locations through transforms, one turn
// per call, and misuse of the host interface.

#include <cmath>

#include "objc/runtime_control.h"
#include "touch_test_support.h"

using namespace uikit_test;

namespace {

// What a probe view saw of its touches, phase by phase.
struct Seen {
    // The ids are plain pointers that own nothing, so records kept after the lift do not keep the
    // touch alive. Once it is freed they serve only for comparing addresses.
    id touch = nil;
    // No real phase is -1, so a record whose phase was never read cannot pass for a began touch,
    // which is phase 0.
    long phase = -1;
    unsigned long tap_count = 0;
    double timestamp = 0;
    id view = nil;
    id window = nil;
    CGPoint location{}, previous{}, in_window{};
    unsigned long set_count = 0;
    bool event_has_it = false;
    unsigned long for_view = 0, for_other_view = 0;
    double event_time = 0;
};
// Records gather here in order of delivery, and the case below reads them by position: began,
// moved, ended. Its exact size check counts from an empty list, so another case that uses a probe
// has to clear it first.
std::vector<Seen> g_seen;

// Reads everything while the message is being delivered, because one touch object serves the whole
// sequence and its phase, time and locations change with each step. Reading it later would show
// only the latest state.
void see(id self, id touches, id event) {
    Seen s;
    s.set_count = send<unsigned long>(touches, "count"_sel);
    s.touch = send<id>(touches, "anyObject"_sel);
    s.phase = send<long>(s.touch, "phase"_sel);
    s.tap_count = send<unsigned long>(s.touch, "tapCount"_sel);
    s.timestamp = send<double>(s.touch, "timestamp"_sel);
    s.view = send<id>(s.touch, "view"_sel);
    s.window = send<id>(s.touch, "window"_sel);
    s.location = send<CGPoint>(s.touch, "locationInView:"_sel, self);
    s.previous = send<CGPoint>(s.touch, "previousLocationInView:"_sel, self);
    s.in_window = send<CGPoint>(s.touch, "locationInView:"_sel, nil);
    s.event_has_it = send<BOOL>(send<id>(event, "allTouches"_sel), "containsObject:"_sel, s.touch);
    s.for_view = send<unsigned long>(send<id>(event, "touchesForView:"_sel, self), "count"_sel);
    // The window is an ancestor of the probe but not the view the touch was delivered to, so this
    // count shows that touchesForView: does not include the touches of subviews.
    s.for_other_view = send<unsigned long>(send<id>(event, "touchesForView:"_sel, s.window), "count"_sel);
    s.event_time = send<double>(event, "timestamp"_sel);
    g_seen.push_back(s);
}

// The class is built and registered once, on the first call, and shared by later probes. Its
// overrides do not call super, so a touch goes no further up the responder chain, and
// touchesCancelled is not overridden, so a cancel leaves no record.
Ref<> make_probe(CGRect frame) {
    static Class c = [] {
        Class k = make_subclass("UIView", "ProbeView");
        add_method(k, "touchesBegan:withEvent:"_sel, +[](id self, SEL, id touches, id event) { see(self, touches, event); });
        add_method(k, "touchesMoved:withEvent:"_sel, +[](id self, SEL, id touches, id event) { see(self, touches, event); });
        add_method(k, "touchesEnded:withEvent:"_sel, +[](id self, SEL, id touches, id event) { see(self, touches, event); });
        objc_registerClassPair(k);
        return k;
    }();
    return adopt(send<id>(send<id>(c, "alloc"_sel), "initWithFrame:"_sel, frame));
}

TEST(TouchObjects, OneTouchObjectThroughTheSequenceWithPhasesLocationsAndTimes) {
    Ref<> window = make_window(CGRectMake(20, 30, 300, 300));  // off the screen's origin
    Ref<> probe = make_probe(CGRectMake(10, 10, 100, 100));
    add(window, probe);
    // The virtual clock counts nanoseconds while touch timestamps are in seconds. It moves only
    // when advanced, so the two waits below put the move exactly 0.04 s and the lift 0.05 s after
    // this reading.
    const double start = double(dispatch_control::now()) / 1e9;
    EXPECT_EQ(uikit_control::touch_down(CGPointMake(50, 60)), probe.get());
    wait_ms(40);
    uikit_control::touch_move(CGPointMake(55, 62));
    wait_ms(10);
    uikit_control::touch_up();
    ASSERT_EQ(g_seen.size(), 3u);
    const Seen& b = g_seen[0];
    const Seen& m = g_seen[1];
    const Seen& e = g_seen[2];
    EXPECT_EQ(b.touch, m.touch);
    EXPECT_EQ(b.touch, e.touch);
    EXPECT_EQ(b.phase, UITouchPhaseBegan);
    EXPECT_EQ(m.phase, UITouchPhaseMoved);
    EXPECT_EQ(e.phase, UITouchPhaseEnded);
    EXPECT_EQ(b.view, probe.get());
    EXPECT_EQ(b.window, window.get());
    EXPECT_EQ(b.tap_count, 1ul);
    EXPECT_DOUBLE_EQ(b.timestamp, start);
    EXPECT_DOUBLE_EQ(m.timestamp, start + 0.04);
    EXPECT_DOUBLE_EQ(e.event_time, start + 0.05);
    // Screen (50, 60) less the window's origin (20, 30) is (30, 30) in the window, and less the
    // probe's origin (10, 10) is (20, 20) in the probe. The move to (55, 62) comes to (25, 22) the
    // same way, with the began point as its previous location.
    EXPECT_TRUE(point_near(b.location, CGPointMake(20, 20)));
    EXPECT_TRUE(point_near(b.in_window, CGPointMake(30, 30))) << "nil names the touch's window";
    EXPECT_TRUE(point_near(m.location, CGPointMake(25, 22)));
    EXPECT_TRUE(point_near(m.previous, CGPointMake(20, 20)));
    for (const Seen& s : g_seen) {
        EXPECT_EQ(s.set_count, 1ul);
        EXPECT_TRUE(s.event_has_it);
        EXPECT_EQ(s.for_view, 1ul);
        EXPECT_EQ(s.for_other_view, 0ul) << "touches belong to the view they were delivered to";
    }
    EXPECT_EQ(live_instance_count("UITouch"), 0) << "freed once its sequence is over";
}

TEST(TouchObjects, TheTouchStaysWithTheViewItBeganIn) {
    Ref<> window = make_window(CGRectMake(0, 0, 300, 300));
    Ref<> left = make_logging_view(CGRectMake(0, 0, 100, 100), "left");
    Ref<> right = make_logging_view(CGRectMake(100, 0, 100, 100), "right");
    add(window, left);
    add(window, right);
    // The move ends at x 150, inside the right view's frame. The right view would log if the hit
    // test ran again on a move, so a log with entries from the left one alone shows the view is
    // chosen at touch-down.
    play({down(50, 50), move(150, 50), up()});
    EXPECT_EQ(take_log(), (Log{"left:began", "left:moved", "left:ended"}));
}

TEST(TouchObjects, UnhandledTouchesTravelUpTheResponderChainThroughControllers) {
    Ref<> window = make_window(CGRectMake(0, 0, 300, 300));
    Ref<> holder = make_logging_view(CGRectMake(0, 0, 300, 300), "holder");
    add(window, holder);
    Ref<> controller = make_object("UIViewController");
    Ref<> content = make_view(CGRectMake(0, 0, 200, 200));
    send(controller, "setView:"_sel, content.get());
    add(holder, content);
    Ref<> leaf = make_view(CGRectMake(0, 0, 50, 50));
    add(content, leaf);
    // Checked after the content view joins the holder, since a controller's next responder is the
    // superview of its view. The chain is then leaf, content, controller, holder.
    EXPECT_EQ(send<id>(controller, "nextResponder"_sel), holder.get());
    // The hit view is still the plain leaf even though it handles nothing. The holder logs because
    // the default touch methods pass each message to the next responder, and it stops there as its
    // own overrides do not call super.
    EXPECT_EQ(uikit_control::touch_down(CGPointMake(10, 10)), leaf.get());
    uikit_control::touch_up();
    EXPECT_EQ(take_log(), (Log{"holder:began", "holder:ended"}));
}

TEST(TouchObjects, ALabelOverAButtonLetsTheButtonTakeTheTouch) {
    Ref<> window = make_window(CGRectMake(0, 0, 300, 300));
    Ref<> button = make_button(CGRectMake(10, 10, 40, 40));
    Ref<> label = make_view("UILabel", CGRectMake(0, 0, 200, 60));
    add(window, button);
    // Added last, the label lies above the button and covers the point (20, 20) as well. Labels
    // have user interaction off by default, so the hit test passes over it and finds the button.
    add(window, label);
    log_control_events(button, "button");
    EXPECT_EQ(uikit_control::touch_down(CGPointMake(20, 20)), button.get());
    uikit_control::touch_up();
    EXPECT_EQ(take_log(), (Log{"button:down", "button:up-inside"}));
}

TEST(TouchObjects, AFingerOnNothingReachesNoOne) {
    Ref<> window = make_window(CGRectMake(0, 0, 100, 100));
    add_recognizer(window, "UITapGestureRecognizer", "tap");
    // The point lies outside the only window, so no view is hit, yet the finger still counts as
    // down. The later move to (50, 50) enters the window without starting a touch there, which is
    // why its tap recogniser logs nothing.
    EXPECT_EQ(uikit_control::touch_down(CGPointMake(200, 200)), nil);
    EXPECT_TRUE(uikit_control::touch_is_down());
    uikit_control::touch_move(CGPointMake(50, 50));
    uikit_control::touch_up();
    EXPECT_FALSE(uikit_control::touch_is_down());
    uikit_control::touch_up();
    uikit_control::touch_move(CGPointMake(1, 1));
    uikit_control::touch_cancel();
    EXPECT_EQ(take_log(), Log{}) << "moves and lifts without a finger down do nothing";
}

TEST(TouchObjects, EachCallIsOneTurnWithItsLayoutPass) {
    static id marked = nil;
    static int layouts = 0;
    Class c = make_subclass("UIView", "LaysOut");
    add_method(c, "layoutSubviews"_sel, +[](id, SEL) { ++layouts; });
    // Asking for layout from inside the delivery leaves the view marked when the handler returns.
    // Only a layout pass later in the same turn can clear the mark before touch_up returns.
    add_method(c, "touchesEnded:withEvent:"_sel, +[](id self, SEL, id, id) {
        send(self, "setNeedsLayout"_sel);
        marked = self;
    });
    objc_registerClassPair(c);
    Ref<> window = make_window(CGRectMake(0, 0, 100, 100));
    Ref<> view = adopt(send<id>(send<id>(c, "alloc"_sel), "initWithFrame:"_sel, CGRectMake(0, 0, 50, 50)));
    add(window, view);
    // Flushes the layout that a new view needs when it is first added. The counter is then zeroed,
    // so the single pass counted below can only come from the touch calls.
    uikit_control::run_layout_pass();
    layouts = 0;
    uikit_control::touch_down(CGPointMake(10, 10));
    uikit_control::touch_up();
    EXPECT_EQ(marked, view.get());
    EXPECT_EQ(layouts, 1) << "laid out at the end of the lift's turn";
    EXPECT_FALSE(uikit_control::needs_layout(static_cast<UIView*>(view.get())));
    EXPECT_EQ(live_instance_count("UITouch"), 0) << "the turn's pool released the touch sets";
}

// Locations read by recognisers, through a window off the screen's origin, a scaled
// view and a quarter-turned one.
class Locations : public ::testing::Test {
protected:
    void SetUp() override {
        window = make_window(CGRectMake(20, 30, 300, 300));
        container = make_view(CGRectMake(10, 10, 250, 250));
        add(window, container);
        turned = make_view(CGRectMake(50, 50, 100, 60));
        // The transform is set after the frame, so the frame has already fixed the bounds at 100 ×
        // 60 and the centre at (100, 80). The turn leaves both as they are and changes only the
        // area shown.
        send(turned, "setTransform:"_sel, CGAffineTransformMakeRotation(M_PI / 2));
        add(container, turned);
        scaled = make_view(CGRectMake(0, 150, 50, 50));
        send(scaled, "setTransform:"_sel, CGAffineTransformMakeScale(2, 2));
        add(container, scaled);
    }
    CGPoint in(id recognizer, id view) { return send<CGPoint>(recognizer, "locationInView:"_sel, view); }
    Ref<> window, container, turned, scaled;
};

TEST_F(Locations, ATapReportsWhereItLiftedInAnyView) {
    id tap = add_recognizer(turned, "UITapGestureRecognizer", "tap");
    EXPECT_TRUE(point_near(in(tap, nil), CGPointMake(0, 0))) << "before any touch";
    // The turned view shows 60 wide and 100 tall about its centre, (100, 80) in the
    // container, that is (130, 120) on the screen.
    play({down(139, 138), move(140, 140), up()});
    ASSERT_EQ(take_log(), (Log{"tap:3"}));
    // The lift at (140, 140) is (10, 20) from the centre on the screen. Undoing the quarter turn
    // gives (20, -10), and adding the bounds' centre (50, 30) gives (70, 20).
    EXPECT_TRUE(point_near(in(tap, turned), CGPointMake(70, 20), 1e-9)) << "10 right, 20 down turn into 20 along, 10 up";
    EXPECT_TRUE(point_near(in(tap, container), CGPointMake(110, 100)));
    EXPECT_TRUE(point_near(in(tap, nil), CGPointMake(120, 110))) << "nil names the window";
    // The lift is (110, 100) in the container, (85, -75) from this view's centre at (25, 175).
    // Halved that is (42.5, -37.5), and adding the bounds' centre (25, 25) gives (67.5, -12.5), a
    // point outside the view.
    EXPECT_TRUE(point_near(in(tap, scaled), CGPointMake(67.5, -12.5))) << "half the distance from its centre";
    EXPECT_EQ(send<unsigned long>(tap, "numberOfTouches"_sel), 0ul) << "reset once over";
}

TEST_F(Locations, APanReportsTranslationAndVelocityInTheViewAskedFor) {
    static CGPoint began_at_scaled, translation_scaled, translation_window;
    static unsigned long touches_while_down;
    Class c = make_subclass("NSObject", "PanReader");
    add_method(c, "pan:"_sel, +[](id, SEL, id pan) {
        const long state = state_of(pan);
        // Kept from the Began action alone, whereas the translations are overwritten by each
        // action and so hold the latest values when the checks read them.
        if (state == UIGestureRecognizerStateBegan) {
            began_at_scaled = send<CGPoint>(pan, "locationInView:"_sel, send<id>(pan, "view"_sel));
            touches_while_down = send<unsigned long>(pan, "numberOfTouches"_sel);
        }
        translation_scaled = send<CGPoint>(pan, "translationInView:"_sel, send<id>(pan, "view"_sel));
        translation_window = send<CGPoint>(pan, "translationInView:"_sel, nil);
    });
    objc_registerClassPair(c);
    // make_subclass appends a number to the stem, so the class is looked up by its actual name,
    // and only after it has been registered.
    Ref<> reader = make_object(class_getName(c));
    Ref<> pan = adopt(send<id>(send<id>(cls("UIPanGestureRecognizer"), "alloc"_sel), "initWithTarget:action:"_sel,
                               reader.get(), "pan:"_sel));
    send(scaled, "addGestureRecognizer:"_sel, pan.get());
    // The scaled view's 50 × 50 bounds fill (−25, 125, 100, 100) of the container,
    // (5, 165, 100, 100) of the screen.
    uikit_control::touch_down(CGPointMake(55, 215));
    wait_ms(50);
    uikit_control::touch_move(CGPointMake(75, 215));
    // The finger went down on the view's centre, (25, 25) in its bounds. Moving 20 points on the
    // screen is 10 in a view scaled by 2, so the pan begins at (35, 25).
    EXPECT_TRUE(point_near(began_at_scaled, CGPointMake(35, 25)));
    EXPECT_EQ(touches_while_down, 1ul);
    EXPECT_TRUE(point_near(translation_scaled, CGPointMake(10, 0))) << "counted from where the finger went down";
    EXPECT_TRUE(point_near(translation_window, CGPointMake(20, 0)));
    // 20 points in 0.05 s is 400 points a second in the window, and half that in the scaled view.
    EXPECT_TRUE(point_near(send<CGPoint>(pan, "velocityInView:"_sel, nil), CGPointMake(400, 0)));
    EXPECT_TRUE(point_near(send<CGPoint>(pan, "velocityInView:"_sel, scaled.get()), CGPointMake(200, 0)));
    send(pan, "setTranslation:inView:"_sel, CGPointMake(0, 0), nil);
    EXPECT_TRUE(point_near(send<CGPoint>(pan, "translationInView:"_sel, nil), CGPointMake(0, 0)));
    uikit_control::touch_move(CGPointMake(75, 235));
    EXPECT_TRUE(point_near(translation_window, CGPointMake(0, 20)));
    EXPECT_TRUE(point_near(translation_scaled, CGPointMake(0, 10)));
    // The clock has not moved since the last move, so this one has no time span of its own. The
    // total of (20, 20) over the same 0.05 s gives (400, 400), and resetting the translation left
    // the velocity samples alone.
    EXPECT_TRUE(point_near(send<CGPoint>(pan, "velocityInView:"_sel, nil), CGPointMake(400, 400)))
        << "moves at one instant add to the last one's span";
    wait_ms(200);
    uikit_control::touch_move(CGPointMake(76, 235));
    EXPECT_TRUE(point_near(send<CGPoint>(pan, "velocityInView:"_sel, nil), CGPointMake(0, 0)))
        << "the samples of the last 0.1 s alone: one";
    uikit_control::touch_up();
}

TEST(TouchMisuse, ProgrammerErrorsStopWithAMessage) {
    Ref<> window = make_window(CGRectMake(0, 0, 100, 100));
    id tap = add_recognizer(window, "UITapGestureRecognizer", "tap");
    // EXPECT_DEATH runs its statement in a child process, so the finger put down there is not down
    // in this one. The last check relies on that, as its touch_down has to get as far as delivery.
    EXPECT_DEATH(
        {
            uikit_control::touch_down(CGPointMake(10, 10));
            uikit_control::touch_down(CGPointMake(20, 20));
        },
        "touch_down while the finger is already down");
    EXPECT_DEATH(send<CGPoint>(tap, "locationOfTouch:inView:"_sel, 1ul, nil), "index 1 beyond the one touch");
    Class c = make_subclass("UIView", "Reentrant");
    // Lifts the finger from within the delivery of its own touch-down, which the host interface
    // refuses because each call has to finish its turn before the next.
    add_method(c, "touchesBegan:withEvent:"_sel, +[](id, SEL, id, id) { uikit_control::touch_up(); });
    objc_registerClassPair(c);
    Ref<> view = adopt(send<id>(send<id>(c, "alloc"_sel), "initWithFrame:"_sel, CGRectMake(0, 0, 50, 50)));
    add(window, view);
    EXPECT_DEATH(uikit_control::touch_down(CGPointMake(10, 10)), "touch_up called while a touch is being delivered");
}

}  // namespace
