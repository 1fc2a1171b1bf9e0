// The frame model (centre, bounds, transform about the centre) and coordinate
// conversion, windows included.

#include <cmath>

#include "uikit_test_support.h"

using namespace uikit_test;

namespace {

// Setting a frame under a transform works backwards: the centre goes to the middle of the box, and
// the bounds become the size that the transform maps onto it, 390 / 0.5 = 780 by 844 / 0.5 = 1688.
// Halving and doubling are exact in binary, hence the zero tolerances.
TEST(FrameModel, ScaleThenFrameSolvesTheBoundsAndSubviewsShrink) {
    Ref<> container = make_view(CGRectMake(0, 0, 390, 844));
    Ref<> view = make_view(CGRectMake(10, 10, 50, 50));
    add(container, view);
    send(view, "setTransform:"_sel, CGAffineTransformMakeScale(0.5, 0.5));
    send(view, "setFrame:"_sel, CGRectMake(0, 0, 390, 844));
    EXPECT_TRUE(rect_near(bounds_of(view), CGRectMake(0, 0, 780, 1688), 0));
    EXPECT_TRUE(point_near(center_of(view), CGPointMake(195, 422), 0));
    EXPECT_TRUE(rect_near(frame_of(view), CGRectMake(0, 0, 390, 844), 0));

    Ref<> content = make_view(CGRectMake(0, 0, 390, 844));
    add(view, content);
    // The content is 390 × 844 in the view's coordinates, and the view's scale shows it at half
    // that size in the container.
    const CGRect shown = send<CGRect>(content, "convertRect:toView:"_sel, CGRectMake(0, 0, 390, 844), container.get());
    EXPECT_TRUE(rect_near(shown, CGRectMake(0, 0, 195, 422), 0));
    // The same rectangle, started one level up from the parent's coordinates, must give the same
    // answer.
    const CGRect via_parent = send<CGRect>(view, "convertRect:toView:"_sel, frame_of(content), container.get());
    EXPECT_TRUE(rect_near(via_parent, CGRectMake(0, 0, 195, 422), 0));
}

TEST(FrameModel, QuarterTurnThenFrameBackSwapsTheBounds) {
    Ref<> window = make_view("UIWindow", CGRectMake(0, 0, 390, 844));
    const CGRect frame = frame_of(window);
    send(window, "setTransform:"_sel, CGAffineTransformMakeRotation(M_PI / 2));
    // Turned about its centre, the window's box is now lying on its side.
    EXPECT_TRUE(rect_near(frame_of(window), CGRectMake(-227, 227, 844, 390), 1e-9));
    // The box is upright again while the window stays turned, so its bounds must be 844 wide and
    // 390 high. The centre does not move.
    send(window, "setFrame:"_sel, frame);
    EXPECT_TRUE(rect_near(bounds_of(window), CGRectMake(0, 0, 844, 390), 1e-9));
    EXPECT_TRUE(rect_near(frame_of(window), CGRectMake(0, 0, 390, 844), 1e-9));
    EXPECT_TRUE(point_near(center_of(window), CGPointMake(195, 422), 0));

    // Three quarters, as the single-precision angle of the product's landscape turn.
    send(window, "setTransform:"_sel, CGAffineTransformMakeRotation(4.71238899230957));
    send(window, "setFrame:"_sel, frame);
    // A transform replaces the previous one and does not add to it. The angle is about 1.2e-8 off
    // three quarters of a turn, which over 844 points makes an error near 1e-5, hence the looser
    // tolerance.
    EXPECT_TRUE(rect_near(bounds_of(window), CGRectMake(0, 0, 844, 390), 1e-4));
    EXPECT_TRUE(rect_near(frame_of(window), CGRectMake(0, 0, 390, 844), 1e-4));
}

// A rotated w × h rectangle fills a box of |cos|·w + |sin|·h by |sin|·w + |cos|·h. At 45 degrees
// both sums are equal and cannot be solved for w and h; at zero scale every size gives an empty
// box. At 30 degrees a 200 × 10 box would need a height of about -183. In such cases the bounds
// keep their size and only the centre moves to the middle of the requested frame.
TEST(FrameModel, UnsolvableTransformsKeepTheSizeAndMoveTheCentre) {
    struct Case {
        const char* name;
        CGAffineTransform transform;
        CGRect frame;
    };
    const Case cases[] = {
        {"45 degrees (singular)", CGAffineTransformMakeRotation(M_PI / 4), CGRectMake(100, 100, 200, 200)},
        {"zero scale", CGAffineTransformMakeScale(0, 0), CGRectMake(100, 100, 200, 200)},
        {"30 degrees, a box no rotated rectangle fills", CGAffineTransformMakeRotation(M_PI / 6),
         CGRectMake(100, 100, 200, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<> view = make_view(CGRectMake(0, 0, 100, 50));
        send(view, "setTransform:"_sel, c.transform);
        send(view, "setFrame:"_sel, c.frame);
        EXPECT_TRUE(rect_near(bounds_of(view), CGRectMake(0, 0, 100, 50), 0));
        EXPECT_TRUE(point_near(center_of(view), CGPointMake(CGRectGetMidX(c.frame), CGRectGetMidY(c.frame)), 1e-12));
    }
}

// At 30 degrees a 150 × 120 box does have a solution with positive sides, about 139.8 × 57.8, so
// the frame reads back as requested.
TEST(FrameModel, ASolvableRotationGivesTheRequestedBox) {
    Ref<> view = make_view(CGRectMake(0, 0, 100, 50));
    send(view, "setTransform:"_sel, CGAffineTransformMakeRotation(M_PI / 6));
    const CGRect box = CGRectMake(0, 0, 150, 120);
    send(view, "setFrame:"_sel, box);
    EXPECT_TRUE(rect_near(frame_of(view), box, 1e-9));
}

TEST(FrameModel, TranslationMovesTheFrameAndBoundsOriginStays) {
    Ref<> view = make_view(CGRectMake(10, 20, 30, 40));
    send(view, "setBounds:"_sel, CGRectMake(5, 6, 30, 40));
    send(view, "setTransform:"_sel, CGAffineTransformMakeTranslation(100, 200));
    // The bounds origin (5, 6) has no part in the frame; it only shifts the coordinates that
    // subviews live in.
    EXPECT_TRUE(rect_near(frame_of(view), CGRectMake(110, 220, 30, 40), 0));
    send(view, "setFrame:"_sel, CGRectMake(0, 0, 60, 80));
    EXPECT_TRUE(rect_near(frame_of(view), CGRectMake(0, 0, 60, 80), 0));
    EXPECT_TRUE(rect_near(bounds_of(view), CGRectMake(5, 6, 60, 80), 0));
    // The centre leaves the translation out: the box's middle (30, 40) less (100, 200) is (-70,
    // -160).
    EXPECT_TRUE(point_near(center_of(view), CGPointMake(-70, -160), 0));
}

TEST(FrameModel, FramesReadBackExactlyAsSet) {
    // Centre and half size do not always give the origin back to the last bit.
    // Each of these x, w pairs loses the last bit through x + w/2 - w/2.
    const CGRect frames[] = {CGRectMake(118.98, 6.58, 272.11, 418.73), CGRectMake(317.43, 432.76, 434.02, 236.37)};
    for (const CGRect& f : frames) {
        Ref<> view = make_view(f);
        EXPECT_TRUE(rect_near(frame_of(view), f, 0)) << "from initWithFrame:";
        // A different frame in between makes the next setFrame: a real change, so the exact value
        // has to come from that call and not from initWithFrame:.
        send(view, "setFrame:"_sel, CGRectMake(0, 0, 1, 1));
        send(view, "setFrame:"_sel, f);
        EXPECT_TRUE(rect_near(frame_of(view), f, 0));
        // The sine and cosine of a quarter turn are not exact in floating point, so a frame worked
        // out from the bounds would be slightly off. A tolerance of 0 requires the frame as it was
        // set.
        send(view, "setTransform:"_sel, CGAffineTransformMakeRotation(M_PI / 2));
        send(view, "setFrame:"_sel, f);
        EXPECT_TRUE(rect_near(frame_of(view), f, 0)) << "turned a quarter";
    }
    // Once the centre moves, the frame is derived again.
    Ref<> view = make_view(CGRectMake(0, 0, 10, 10));
    send(view, "setCenter:"_sel, CGPointMake(100, 100));
    // 100 less half of 10 is 95 on both axes, not the origin set earlier.
    EXPECT_TRUE(rect_near(frame_of(view), CGRectMake(95, 95, 10, 10), 0));
}

// A negative size extends back from the origin: 100 - 40 = 60 and 100 - 20 = 80 become the new
// origin, and the size turns positive.
TEST(FrameModel, NegativeSizesAreStandardised) {
    Ref<> view = make_view(CGRectMake(0, 0, 1, 1));
    send(view, "setFrame:"_sel, CGRectMake(100, 100, -40, -20));
    EXPECT_TRUE(rect_near(frame_of(view), CGRectMake(60, 80, 40, 20), 0));
}

// NaN and infinity are refused by the setter itself, so they never reach the stored geometry. Each
// check runs in a child process and leaves the view here as it was.
TEST(FrameModelDeathTest, NonFiniteGeometryStops) {
    Ref<> view = make_view(CGRectMake(0, 0, 10, 10));
    EXPECT_DEATH(send(view, "setFrame:"_sel, CGRectMake(NAN, 0, 10, 10)), "UIView setFrame:\\] given a non-finite");
    EXPECT_DEATH(send(view, "setCenter:"_sel, CGPointMake(0, INFINITY)), "UIView setCenter:\\] given a non-finite");
}

TEST(Conversion, BoundsOriginsAndNestedViews) {
    Ref<> root = make_view(CGRectMake(0, 0, 400, 400));
    Ref<> scroller = make_view(CGRectMake(50, 50, 200, 200));
    send(scroller, "setBounds:"_sel, CGRectMake(0, 100, 200, 200));  // scrolled down by 100
    Ref<> item = make_view(CGRectMake(10, 110, 20, 20));
    add(root, scroller);
    add(scroller, item);
    // One level up, a point gains the frame's origin and loses the parent's bounds origin: x = 50
    // + 10 - 0 = 60, y = 50 + 110 - 100 = 60.
    EXPECT_TRUE(point_near(send<CGPoint>(item, "convertPoint:toView:"_sel, CGPointMake(0, 0), root.get()),
                           CGPointMake(60, 60)));
    EXPECT_TRUE(point_near(send<CGPoint>(root, "convertPoint:toView:"_sel, CGPointMake(60, 60), item.get()),
                           CGPointMake(0, 0)));
    EXPECT_TRUE(point_near(send<CGPoint>(item, "convertPoint:fromView:"_sel, CGPointMake(65, 70), root.get()),
                           CGPointMake(5, 10)));
    // Nil names the topmost ancestor for a view in no window.
    EXPECT_TRUE(rect_near(send<CGRect>(item, "convertRect:toView:"_sel, CGRectMake(0, 0, 20, 20), nil),
                          CGRectMake(60, 60, 20, 20)));
    EXPECT_TRUE(rect_near(send<CGRect>(item, "convertRect:fromView:"_sel, CGRectMake(60, 60, 20, 20), nil),
                          CGRectMake(0, 0, 20, 20)));
}

// The overlay's case: a screen-sized window turned a quarter and set back to cover
// the screen, with a view in it and another, unturned window beside.
class RotatedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        turned = make_window(CGRectMake(0, 0, 390, 844));
        // The frame has to be read before the turn, since afterwards it is the box lying on its
        // side. Setting it back makes the window cover the screen with bounds of 844 × 390.
        const CGRect screen = frame_of(turned);
        send(turned, "setTransform:"_sel, CGAffineTransformMakeRotation(M_PI / 2));
        send(turned, "setFrame:"_sel, screen);
        item = make_view(CGRectMake(0, 0, 100, 50));
        add(turned, item);
        plain = make_window(CGRectMake(0, 100, 390, 200));
        target = make_view(CGRectMake(10, 10, 10, 10));
        add(plain, target);
    }
    Ref<> turned, item, plain, target;
};

TEST_F(RotatedWindow, ConvertsThroughItsRotation) {
    // The window's own origin sits at the screen's top-right corner; its x axis points
    // down the screen and its y axis to the left.
    EXPECT_TRUE(point_near(uikit_control::convert_to_screen(static_cast<UIView*>(item.get()), CGPointMake(0, 0)),
                           CGPointMake(390, 0), 1e-9));
    // For toView: nil means the item's window, whose coordinates the item shares, so nothing
    // changes. For toWindow: below, nil means the screen.
    const CGRect on_screen = send<CGRect>(item, "convertRect:toView:"_sel, CGRectMake(0, 0, 100, 50), nil);
    EXPECT_TRUE(rect_near(on_screen, CGRectMake(0, 0, 100, 50), 0)) << "nil names the item's window";
    const CGRect screen_rect = send<CGRect>(turned, "convertRect:toWindow:"_sel, frame_of(item), nil);
    // A window point (x, y) is at (390 - y, x) on the screen. The item's 100 × 50 therefore covers
    // x from 340 to 390 and y from 0 to 100.
    EXPECT_TRUE(rect_near(screen_rect, CGRectMake(340, 0, 50, 100), 1e-9));
    // The way back swaps the axes: x = 25 from the screen's y, and y = 390 - 365 = 25.
    EXPECT_TRUE(point_near(send<CGPoint>(turned, "convertPoint:fromWindow:"_sel, CGPointMake(365, 25), nil),
                           CGPointMake(25, 25), 1e-9));
}

TEST_F(RotatedWindow, ConvertsBetweenWindowsThroughTheScreen) {
    // (125, 25) of the turned window is (365, 125) on the screen: (365, 25) in the
    // plain window, (355, 15) in `target`.
    const CGPoint p = send<CGPoint>(item, "convertPoint:toView:"_sel, CGPointMake(125, 25), target.get());
    EXPECT_TRUE(point_near(p, CGPointMake(355, 15), 1e-9));
    // Going back must undo both windows' placement. The point lies outside the item's 100-point
    // width, which conversion does not mind: it never clips.
    const CGPoint back = send<CGPoint>(target, "convertPoint:toView:"_sel, p, item.get());
    EXPECT_TRUE(point_near(back, CGPointMake(125, 25), 1e-9));
}

TEST_F(RotatedWindow, TouchesLandInTheTurnedCoordinates) {
    // On the screen (365, 25) is (25, 25) in the turned window, inside the item.
    EXPECT_EQ(uikit_control::touch_target(CGPointMake(365, 25)), item.get());
    // Here the window point is (25, 365), far below the item's 50-point height, so the window
    // itself takes the touch. The plain window starts at y = 100 and covers neither point.
    EXPECT_EQ(uikit_control::touch_target(CGPointMake(25, 25)), turned.get()) << "outside the item, inside the window";
}

}  // namespace
