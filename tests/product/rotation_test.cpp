/*
 * Checks how a floating window turns for an orientation number, both when rotateWindow: is called
 * directly and when a long press makes the window read the device's orientation. Transforms are
 * compared exactly, so an ignored number or a later phase of the gesture must leave the matrix
 * untouched.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "booted_device.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "springboard/device_control.h"

using namespace objc;
using namespace objc::literals;
using namespace product_test;

namespace {
CGAffineTransform transform_of(id view) { return send<CGAffineTransform>(view, "transform"_sel); }
}  // namespace

TEST(Rotation, OnlyPortraitAndLandscapeRightTurnTheWindow) {
    boot(standard_setup());
    AutoreleasePool pool;
    id window = make_window("com.example.notes");
    CGRect frame = frame_of(window);
    send(window, "rotateWindow:"_sel, 4L);
    // This is three quarters of a turn rounded to single precision, about 1.19e-8 above the double
    // 4.71238898038469. That is why the cosine comes out near 1.19e-8 rather than practically
    // zero.
    const double angle = 4.71238899230957;
    CGAffineTransform t = transform_of(window);
    EXPECT_EQ(t.a, std::cos(angle));
    EXPECT_EQ(t.b, std::sin(angle));
    EXPECT_EQ(t.c, -std::sin(angle));
    EXPECT_EQ(t.d, std::cos(angle));
    EXPECT_NEAR(t.a, 1.19e-8, 1e-9);
    EXPECT_EQ(t.tx, 0);
    // The window is still turned from orientation 4 here, so these numbers must neither turn it
    // further nor set it back.
    for (long ignored : {0L, 2L, 3L, 5L, 6L}) {
        send(window, "rotateWindow:"_sel, ignored);
        EXPECT_EQ(transform_of(window), t) << ignored;
    }
    send(window, "rotateWindow:"_sel, 1L);
    EXPECT_EQ(transform_of(window), CGAffineTransformIdentity);
    EXPECT_EQ(send<CGRect>(window, "prevFrame"_sel), CGRectZero) << "nothing else changes";
    (void)frame;
}

TEST(Rotation, TheLongPressActionActsOnBeganOnly) {
    boot(standard_setup());
    id window = make_window("com.example.notes");
    send(overlay(), "addSubview:"_sel, window);
    send(window, "setFrame:"_sel, CGRectMake(40, 40, 300, 300));  // on screen in both orientations
    // Nothing in the system attaches it; a recogniser of the test's own does.
    Ref<> press = adopt(send<id>(send<id>(objc_getClass("UILongPressGestureRecognizer"), "alloc"_sel),
                                 "initWithTarget:action:"_sel, window, "sizeChangeLongPressAction:"_sel));
    send(send<id>(window, "mainView"_sel), "addGestureRecognizer:"_sel, press);
    run_until_idle();
    springboard::turn_device(4);
    // Lets the overlay finish its turn before the touch point is worked out from the view's place
    // on screen.
    advance(1);
    touch_down(screen_center(send<id>(window, "mainView"_sel)));  // through the turned overlay
    // UIKit's long press is recognised after 0.5 s by default, so 0.6 s is past the start of the
    // gesture.
    advance(0.6);  // began: the device says landscape right
    CGAffineTransform began = transform_of(window);
    EXPECT_NE(began, CGAffineTransformIdentity);
    // Orientation 1 would set the window back to the identity, as the test above shows. If the
    // action also acted on a move or on the release, the transform would therefore differ from the
    // one kept in began.
    springboard::turn_device(1);
    advance(1);
    touch_move(screen_center(send<id>(window, "titleBar"_sel)));  // changed: nothing
    touch_up();                          // ended: nothing
    EXPECT_EQ(transform_of(window), began);
}
