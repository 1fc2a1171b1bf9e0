/*
 * Checks the floating-window overlay on a booted test device: its frame, level and root view after
 * launch, the touches it lets through, its turning with the device or the status bar, the layer
 * refresh broadcast and the registry of windowed identifiers. Each test boots first, as a phone by
 * default or as a pad with idiom 1, then drives the overlay with messages, orientation changes and
 * time steps and reads the state back. Two tests put a counting hook over updateLayers; it calls
 * through to the previous implementation, so real refreshes still happen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Foundation/Foundation.h"
#include "UIKit/uikit_control.h"
#include "booted_device.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"
#include "substrate/substrate.h"

using namespace objc;
using namespace objc::literals;
using namespace product_test;

namespace {

constexpr double pi = 3.141592653589793;

CGAffineTransform transform_of(id view) { return send<CGAffineTransform>(view, "transform"_sel); }

// Compares the four matrix terms exactly, without a tolerance. At 90 degrees the cosine is about
// 6e-17 and not 0, so the view's angle has to come from arithmetic that ends in the same doubles
// as degrees * pi / 180. The translation terms are not looked at.
void expect_rotation(id view, double degrees, const char* what) {
    CGAffineTransform t = transform_of(view);
    CGAffineTransform r = CGAffineTransformMakeRotation(degrees * pi / 180.0);
    EXPECT_EQ(t.a, r.a) << what;
    EXPECT_EQ(t.b, r.b) << what;
    EXPECT_EQ(t.c, r.c) << what;
    EXPECT_EQ(t.d, r.d) << what;
}

// Both tests that read this compare it with counts taken from zero, so it must be zero when they
// start.
int g_refreshes = 0;
// Null until hook_message stores the previous implementation here; the hook below calls it without
// a check, so it must be reached only through that installation.
void (*g_update_layers)(id, SEL) = nullptr;
void counting_update_layers(id self, SEL sel) {
    ++g_refreshes;
    g_update_layers(self, sel);
}

}  // namespace

TEST(Overlay, IsMadeAtLaunchCoveringTheScreenAtLevel9999) {
    boot(standard_setup());
    id window = overlay();
    ASSERT_NE(window, nil);
    // view_info takes a UIView pointer while overlay() hands out a plain id, hence the cast; the
    // nil check above has to come first.
    uikit_control::ViewInfo info = uikit_control::view_info(static_cast<UIView*>(window));
    EXPECT_EQ(info.class_name, "FWPassthroughWindow");
    EXPECT_EQ(info.window_level, 9999.0);
    EXPECT_EQ(info.frame, CGRectMake(0, 0, 390, 844));
    EXPECT_TRUE(info.clips_to_bounds);
    EXPECT_EQ(info.background_color, (uikit_control::Rgba{0, 0, 0, 0}));
    EXPECT_EQ(uikit_control::key_window(), window);
    EXPECT_TRUE(info.subviews.empty()) << "a phone's overlay has no root view";
    auto windows = uikit_control::visible_windows();
    EXPECT_EQ(windows.back(), window) << "above the home screen's windows";
}

TEST(Overlay, OnAPadItHasAPassThroughRootView) {
    boot(standard_setup({13, 7, 0}, 1));
    uikit_control::ViewInfo info = uikit_control::view_info(static_cast<UIView*>(overlay()));
    ASSERT_EQ(info.subviews.size(), 1u);
    uikit_control::ViewInfo root = uikit_control::view_info(info.subviews[0]);
    EXPECT_EQ(root.class_name, "FWPassthroughView");
    EXPECT_EQ(root.frame, CGRectMake(0, 0, 820, 1180));
    EXPECT_EQ(root.background_color, (uikit_control::Rgba{0, 0, 0, 0}));
    // A touch on the bare root view finds nothing here and falls to the home screen.
    UIView* target = uikit_control::touch_target(CGPointMake(400, 600));
    // The touch must still land on some view: a null target would mean it was lost rather than
    // passed down.
    EXPECT_NE(target, nullptr);
    EXPECT_NE(uikit_control::view_info(target).class_name, "FWPassthroughView");
    // The root view and the overlay are asked separately. If only the root view answered nil, the
    // window could still claim the point for itself, as hit-testing normally does for a point
    // inside a view with no matching subview.
    EXPECT_EQ(send<id>(info.subviews[0], "hitTest:withEvent:"_sel, CGPointMake(400, 600), nil), nil);
    EXPECT_EQ(send<id>(overlay(), "hitTest:withEvent:"_sel, CGPointMake(400, 600), nil), nil);
}

TEST(Overlay, TouchesPassThroughWhereNoFloatingWindowIs) {
    boot(standard_setup());
    id window = make_window("com.example.notes");
    send(overlay(), "addSubview:"_sel, window);
    // Pending work is finished before any hit-test, so the points below are tried against a
    // settled window. The point (300, 700) lies outside the window that make_window gives.
    run_until_idle();
    // Bare overlay: nil, and the touch falls to the home screen below.
    EXPECT_EQ(send<id>(overlay(), "hitTest:withEvent:"_sel, CGPointMake(300, 700), nil), nil);
    UIView* below = uikit_control::touch_target(CGPointMake(300, 700));
    EXPECT_EQ(send<id>(below, "window"_sel), springboard::home_screen_window());
    // On the window: the deepest view there, never the overlay itself.
    id title_bar = send<id>(window, "titleBar"_sel);
    UIView* hit = uikit_control::touch_target(screen_center(title_bar));
    EXPECT_NE(hit, nullptr);
    // The exact view hit is left open; it only has to be the window or something inside it.
    EXPECT_TRUE(send<BOOL>(hit, "isDescendantOfView:"_sel, window));
    EXPECT_NE(static_cast<id>(hit), overlay());
}

TEST(Overlay, APhoneTurnsWithTheDeviceAndRefreshesWhenTheAnimationEnds) {
    boot(standard_setup());
    // The hook goes in before the window is made. Making and adding the window refreshes nothing,
    // since the first step of the loop still expects a count of zero.
    substrate::hook_message(objc_getClass("FWWindowView"), "updateLayers"_sel, &counting_update_layers, &g_update_layers);
    send(overlay(), "addSubview:"_sel, make_window("com.example.notes"));
    struct Step {
        long orientation;
        double degrees;  // the angle after the step
    };
    // The device's landscape left (3) gives 90 degrees, landscape right (4) 270; face
    // up (5), upside down (2), face down (6) and unknown leave the angle.
    const Step steps[] = {{3, 90}, {5, 90}, {4, 270}, {2, 270}, {6, 270}, {1, 0}};
    int refreshes = 0;
    for (const Step& step : steps) {
        springboard::turn_device(step.orientation);
        // The two advances bracket the end of the animation: at 0.1 s no refresh may have come, at
        // 0.35 s exactly one must have.
        advance(0.1);
        EXPECT_EQ(g_refreshes, refreshes) << "not before the animation ends";
        advance(0.25);
        // A frame is the bounding box after the transform. For it to stay 390 by 844 at 90 or 270
        // degrees, the overlay's bounds have to be 844 by 390, so a turn changes the bounds as
        // well as the angle.
        expect_rotation(overlay(), step.degrees, "after the animation");
        // The window keeps covering the screen.
        EXPECT_EQ(frame_of(overlay()), CGRectMake(0, 0, 390, 844)) << step.orientation;
        // Also when the angle stayed: the same transform is animated again.
        EXPECT_EQ(g_refreshes, refreshes + 1) << step.orientation;
        // The counter runs on through all steps, so each step measures from the total the last one
        // left.
        refreshes = g_refreshes;
    }
}

TEST(Overlay, APadDoesNotFollowTheDevice) {
    boot(standard_setup({13, 7, 0}, 1));
    springboard::turn_device(3);
    // A full second is well past the 0.35 s within which a phone finishes its turn, so a late
    // rotation would show.
    advance(1);
    expect_rotation(overlay(), 0, "a pad's overlay stays");
}

TEST(Overlay, NoRotationWindowsOnAPadFollowTheStatusBar) {
    boot(standard_setup({13, 7, 0}, 1));
    struct Case {
        long status_bar;
        double degrees;
    };
    // The status bar names the landscapes the other way round from the device; 2
    // leaves the angle as the previous window set it.
    const Case cases[] = {{2, 0}, {3, 270}, {2, 270}, {4, 90}, {1, 0}};
    // Each pass makes a new window, so the kept angle must live outside the instances: after 3
    // gives 270, the next window reads status bar 2 and still comes out at 270.
    for (const Case& c : cases) {
        springboard::set_status_bar_orientation(c.status_bar);
        // The pool is declared before the window, so the window's reference is dropped first and
        // the pool drains afterwards. adopt takes over the reference that alloc returned.
        AutoreleasePool pool;
        Ref<> window = adopt(send<id>(send<id>(objc_getClass("FWPassthroughWindow"), "alloc"_sel), "initWithNoRotation"_sel));
        expect_rotation(window, c.degrees, "status bar");
    }
}

TEST(Overlay, NotifyUpdateLayersRefreshesEveryWindowBackToFront) {
    boot(standard_setup({13, 7, 0}, 1));
    substrate::hook_message(objc_getClass("FWWindowView"), "updateLayers"_sel, &counting_update_layers, &g_update_layers);
    for (int i = 0; i < 3; ++i) send(overlay(), "addSubview:"_sel, make_window("com.example.notes"));
    // The overlay now has four subviews, the pad's root view and three windows, and one broadcast
    // to the class must reach just the three.
    send(objc_getClass("FWPassthroughWindow"), "notifyUpdateLayers"_sel);
    EXPECT_EQ(g_refreshes, 3) << "the pad's root view is skipped";
}

TEST(Overlay, TheWindowedIdRegistryOnlyGrows) {
    boot(standard_setup());
    Class cls = objc_getClass("FWPassthroughWindow");
    AutoreleasePool pool;
    EXPECT_FALSE(send<BOOL>(cls, "isWindowed:"_sel, ns::string("com.example.notes")));
    send(cls, "addWindowedId:"_sel, ns::string("com.example.notes"));
    // The same identifier is added twice on purpose: a duplicate must be accepted and leave the
    // answer at yes.
    send(cls, "addWindowedId:"_sel, ns::string("com.example.notes"));
    EXPECT_TRUE(send<BOOL>(cls, "isWindowed:"_sel, ns::string("com.example.notes")));
    EXPECT_FALSE(send<BOOL>(cls, "isWindowed:"_sel, ns::string("com.example.Notes"))) << "case-sensitive";
    EXPECT_FALSE(send<BOOL>(cls, "isWindowed:"_sel, ns::string("com.example"))) << "whole text only";
}
