// Hit testing with the platform's rules, and touches falling through windows.

#include "UIKit/UIView.h"
#include "uikit_test_support.h"

using namespace uikit_test;

namespace {

// Builds a small view tree under one window and asks which view a point reaches; later tests ask
// the same across several windows. The fixture has a 300 × 300 window, a 200 × 200 container and
// two overlapping 100 × 100 views in it, front added last and so on top. Tests on this tree send
// hitTest:withEvent: to the window, while the window tests use uikit_control::touch_target, which
// also has to choose the window.
class HitTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = make_window(CGRectMake(0, 0, 300, 300));
        container = make_view(CGRectMake(0, 0, 200, 200));
        add(window, container);
        back = make_view(CGRectMake(0, 0, 100, 100));
        front = make_view(CGRectMake(50, 50, 100, 100));
        add(container, back);
        add(container, front);
    }
    id hit(CGPoint window_point) { return send<id>(window, "hitTest:withEvent:"_sel, window_point, nil); }
    Ref<> window, container, back, front;
};

// Back and front overlap from 50 to 100 on both axes, so at (75, 75) the subview order decides.
// (190, 10) lies in the container alone and (250, 250) in the window alone. Bounds are half open:
// a width of 300 takes x from 0 up to, but not including, 300.
TEST_F(HitTest, FrontmostSubviewThatTakesThePointWins) {
    EXPECT_EQ(hit(CGPointMake(75, 75)), front.get()) << "the later subview lies above";
    EXPECT_EQ(hit(CGPointMake(25, 25)), back.get());
    EXPECT_EQ(hit(CGPointMake(190, 10)), container.get());
    EXPECT_EQ(hit(CGPointMake(250, 250)), window.get());
    EXPECT_EQ(hit(CGPointMake(300, 10)), nil) << "the maximum edge is outside";
    send(container, "bringSubviewToFront:"_sel, back.get());
    EXPECT_EQ(hit(CGPointMake(75, 75)), back.get());
}

// Each case first finds inner through probe, then changes probe alone and expects front, so inner
// is lost only because its superview is skipped. (52, 52) is (2, 2) in front, in probe and in
// inner, as both start at their superview's origin.
TEST_F(HitTest, SkippedViews) {
    struct Case {
        const char* name;
        void (*change)(id);
    };
    const Case cases[] = {
        {"hidden", [](id v) { send(v, "setHidden:"_sel, YES); }},
        {"interaction off", [](id v) { send(v, "setUserInteractionEnabled:"_sel, NO); }},
        {"alpha below 0.01", [](id v) { send(v, "setAlpha:"_sel, 0.009); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<> probe = make_view(CGRectMake(0, 0, 10, 10));
        Ref<> inner = make_view(CGRectMake(0, 0, 5, 5));
        add(probe, inner);
        add(front, probe);
        EXPECT_EQ(hit(CGPointMake(52, 52)), inner.get());
        c.change(probe);
        EXPECT_EQ(hit(CGPointMake(52, 52)), front.get()) << "the view and its subtree are passed over";
        send(probe, "removeFromSuperview"_sel);
    }
    // With the 0.009 case this checks both sides of the limit; were front skipped here, back would
    // answer.
    send(front, "setAlpha:"_sel, 0.01);
    EXPECT_EQ(hit(CGPointMake(75, 75)), front.get()) << "0.01 itself still takes touches";
}

// Overhang covers 130 to 180 in the window, while front ends at 150. (140, 140) is (90, 90) in
// front, so the search goes on into overhang. (170, 170) is (120, 120) there, outside front, so
// overhang is never asked.
TEST_F(HitTest, ASubviewIsReachedOnlyInsideItsSuperviewsBounds) {
    Ref<> overhang = make_view(CGRectMake(80, 80, 50, 50));  // reaches past front's 100 × 100
    add(front, overhang);
    EXPECT_EQ(hit(CGPointMake(140, 140)), overhang.get());
    EXPECT_EQ(hit(CGPointMake(170, 170)), container.get()) << "beyond front's bounds, clipping or not";
    send(front, "setClipsToBounds:"_sel, YES);
    EXPECT_EQ(hit(CGPointMake(170, 170)), container.get());
}

TEST_F(HitTest, LabelsTakeNoTouchesByDefault) {
    // Has front's frame and is added after it, so it would win if it took touches.
    Ref<> label = make_view("UILabel", CGRectMake(50, 50, 100, 100));
    add(container, label);
    EXPECT_EQ(hit(CGPointMake(75, 75)), front.get());
}

TEST_F(HitTest, PointsArriveInEachViewsOwnCoordinatesAndTheEventTravels) {
    // Static because a lambda used as a method implementation can capture nothing.
    static CGPoint asked;
    static id event_seen;
    Class probe_class = make_subclass("UIView", "AskedView");
    add_method(probe_class, "pointInside:withEvent:"_sel, +[](id, SEL, CGPoint p, id event) -> BOOL {
        asked = p;
        event_seen = event;
        return YES;
    });
    objc_registerClassPair(probe_class);
    Ref<> probe = adopt(send<id>(send<id>(probe_class, "alloc"_sel), "initWithFrame:"_sel, CGRectMake(10, 10, 20, 20)));
    send(probe, "setBounds:"_sel, CGRectMake(100, 100, 20, 20));
    // The scale works around the centre, so the centre maps to (110, 110) whatever the factor.
    send(probe, "setTransform:"_sel, CGAffineTransformMakeScale(2, 2));
    add(front, probe);
    Ref<> event = make_object("UIEvent");
    send<id>(window, "hitTest:withEvent:"_sel, CGPointMake(70, 70), event.get());
    // front (50, 50) → (20, 20) in front → the probe's centre (20, 20) → its bounds centre (110, 110).
    EXPECT_TRUE(point_near(asked, CGPointMake(110, 110)));
    EXPECT_EQ(event_seen, event.get());
}

// The overlay's rule: answer what the superclass finds, unless that is the view itself.
Class passthrough_class(const char* base) {
    Class c = make_subclass(base, "Passthrough");
    add_method(c, "hitTest:withEvent:"_sel, +[](id self, SEL sel, CGPoint p, id event) -> id {
        // The super call starts above the receiver's own class, which is this class for instances
        // made straight from it.
        Class own = object_getClass(self);
        id found = send_super<id>(own, self, sel, p, event);
        return found == self ? nil : found;
    });
    objc_registerClassPair(c);
    return c;
}

// Both windows cover the same area and the overlay is asked first because of its level. At (20,
// 20) it finds only itself and answers nil, so home is asked and icon, covering 10 to 70, takes
// the point. At (20, 120) floating, which spans 100 to 400 downwards, ends the search.
TEST(WindowTouches, APassthroughWindowLetsTouchesFallToTheWindowsBelow) {
    Ref<> home = make_window(CGRectMake(0, 0, 390, 844), 0);
    Ref<> icon = make_view(CGRectMake(10, 10, 60, 60));
    add(home, icon);
    Class passthrough = passthrough_class("UIWindow");
    Ref<> overlay = adopt(send<id>(send<id>(passthrough, "alloc"_sel), "initWithFrame:"_sel, CGRectMake(0, 0, 390, 844)));
    send(overlay, "setWindowLevel:"_sel, 9999.0);
    send(overlay, "makeKeyAndVisible"_sel);
    Ref<> floating = make_view(CGRectMake(0, 100, 200, 300));
    add(overlay, floating);

    EXPECT_EQ(uikit_control::touch_target(CGPointMake(20, 20)), icon.get()) << "bare overlay: falls through";
    EXPECT_EQ(uikit_control::touch_target(CGPointMake(20, 120)), floating.get());
    EXPECT_EQ(uikit_control::touch_target(CGPointMake(300, 600)), home.get());
    EXPECT_EQ(uikit_control::visible_windows(), (std::vector<UIWindow*>{static_cast<UIWindow*>(home.get()),
                                                                        static_cast<UIWindow*>(overlay.get())}));
    EXPECT_TRUE(send<BOOL>(overlay, "isKeyWindow"_sel));
}

TEST(WindowTouches, OrderIsByLevelThenByShowing) {
    Ref<> high = make_window(CGRectMake(0, 0, 100, 100), 5);
    Ref<> first = make_window(CGRectMake(0, 0, 100, 100), 1);
    Ref<> second = make_window(CGRectMake(0, 0, 100, 100), 1);
    Ref<> hidden = make_view("UIWindow", CGRectMake(0, 0, 100, 100));
    // Level 50 would put this window on top, but it is never shown.
    send(hidden, "setWindowLevel:"_sel, 50.0);
    auto order = uikit_control::visible_windows();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], first.get());
    EXPECT_EQ(order[1], second.get());
    EXPECT_EQ(order[2], high.get());
    EXPECT_EQ(uikit_control::touch_target(CGPointMake(5, 5)), high.get());
    send(high, "setHidden:"_sel, YES);
    EXPECT_EQ(uikit_control::touch_target(CGPointMake(5, 5)), second.get());
    // Showing first again puts it behind second in the list, which means above it for touches.
    send(first, "setHidden:"_sel, YES);
    send(first, "setHidden:"_sel, NO);
    EXPECT_EQ(uikit_control::touch_target(CGPointMake(5, 5)), first.get()) << "shown again, it lies above";
    EXPECT_EQ(uikit_control::touch_target(CGPointMake(500, 5)), nil);

    // makeKeyAndVisible brings a window that is already visible in front of the
    // others of its level.
    send(second, "makeKeyAndVisible"_sel);
    EXPECT_EQ(uikit_control::touch_target(CGPointMake(5, 5)), second.get());
    EXPECT_EQ(uikit_control::visible_windows().back(), second.get());
}

void animate_with(unsigned long options, double delay, Block<void()> animations) {
    // Tests count on the fixed 0.2 s: the animation still runs 50 ms after its start and is over
    // after 250 ms.
    send(cls("UIView"), "animateWithDuration:delay:options:animations:completion:"_sel, 0.2, delay, options,
         animations, Block<void(BOOL)>());
}

// UIKit: during a block animation, user interaction is disabled for the views being
// animated unless the options include UIViewAnimationOptionAllowUserInteraction.
// Hit testing passes over such a view and its subviews until the animation ends.
TEST_F(HitTest, AnimatedViewsTakeNoTouchesUntilTheAnimationEnds) {
    // Placed so that (75, 75) hits it before and after each move: front's origin goes from 50 to
    // 60 and back, which makes the point (25, 25) or (15, 15) in front, and inner spans 10 to 30.
    Ref<> inner = make_view(CGRectMake(10, 10, 20, 20));
    add(front, inner);
    turn([&] { animate_with(0, 0, [&] { send(front, "setCenter:"_sel, CGPointMake(110, 110)); }); });
    dispatch_control::advance(50 * 1'000'000);
    EXPECT_EQ(hit(CGPointMake(75, 75)), back.get()) << "the animated view and its subtree are passed over";
    EXPECT_EQ(hit(CGPointMake(120, 120)), container.get());
    dispatch_control::advance(200 * 1'000'000);
    EXPECT_EQ(hit(CGPointMake(75, 75)), inner.get()) << "the animation has ended";

    turn([&] {
        animate_with(UIViewAnimationOptionAllowUserInteraction, 0,
                     [&] { send(front, "setCenter:"_sel, CGPointMake(100, 100)); });
    });
    dispatch_control::advance(50 * 1'000'000);
    EXPECT_EQ(hit(CGPointMake(75, 75)), inner.get()) << "allowed to take touches";
    dispatch_control::advance(200 * 1'000'000);

    // A layer's animation counts as its view's.
    turn([&] { animate_with(0, 0, [&] { send(send<id>(back, "layer"_sel), "setCornerRadius:"_sel, 8.0); }); });
    EXPECT_EQ(hit(CGPointMake(25, 25)), container.get());
    dispatch_control::advance(250 * 1'000'000);
    EXPECT_EQ(hit(CGPointMake(25, 25)), back.get());
}

}  // namespace
