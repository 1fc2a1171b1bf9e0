#include <gtest/gtest.h>

#include <cmath>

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
using uikit_control::Rgba;

namespace {

const std::string notes_scene = "sceneID:com.example.notes-default";

plist::Value num(double v) { return number(v); }

// A title bar 30 high with the stretch handle at its right end, filling its height.
std::string theme() {
    auto element = [](double x, double w, bool right) {
        return plist::Value::dictionary(
            {{"Color", rgba(0.3, 0.5, 0.9, 1)}, {"Frame", rect(x, 3, w, 24)}, {"RightAnchor", plist::Value::boolean(right)}});
    };
    return plist_xml(plist::Value::dictionary({
        {"StretchButton", element(76, 24, true)},
        {"CloseButton", element(0, 20, false)},
        {"TitleBar", plist::Value::dictionary({{"Frame", plist::Value::dictionary({{"Height", num(30)}})}})},
    }));
}

DeviceSetup gesture_setup() {
    DeviceSetup setup = standard_setup();
    setup.files[theme_file] = theme();
    return setup;
}

id open_window(CGRect frame, const char* bundle = "com.example.notes") {
    id window = make_window(bundle);
    send(overlay(), "addSubview:"_sel, window);
    send(window, "setFrame:"_sel, frame);
    run_until_idle();
    return window;
}

id part(id window, const char* name) { return send<id>(window, sel_registerName(name)); }

CGPoint handle_center(id window) { return screen_center(part(window, "sizeChanger")); }

// A stretch drag whose only step after the recognising move is `delta`.
void stretch(id window, CGPoint delta) {
    CGPoint start = handle_center(window);
    touch_down(start);
    advance(0.016);
    CGPoint recognised = CGPointMake(start.x + 12, start.y);
    touch_move(recognised);  // Began: a zero change
    advance(0.016);
    touch_move(CGPointMake(recognised.x + delta.x, recognised.y + delta.y));
    advance(0.016);
    touch_up();
}

}  // namespace

TEST(Gestures, ATitleBarDragKeepsThePointUnderTheFinger) {
    boot(gesture_setup());
    id window = open_window(CGRectMake(200 - 97.5, 300 - 223, 195, 446));
    ASSERT_EQ(send<CGPoint>(window, "center"_sel), CGPointMake(200, 300));
    touch_down(CGPointMake(170, 95));
    advance(0.016);
    touch_move(CGPointMake(180, 90));  // the drag begins here
    EXPECT_EQ(send<CGPoint>(window, "offset"_sel), CGPointMake(-20, -210));
    EXPECT_EQ(send<CGPoint>(window, "center"_sel), CGPointMake(200, 300));
    advance(0.016);
    touch_move(CGPointMake(260, 140));
    EXPECT_EQ(send<CGPoint>(window, "center"_sel), CGPointMake(280, 350));
    EXPECT_EQ(frame_of(window).size, CGSizeMake(195, 446));
    // Past the edge of the screen the window follows; nothing pulls it back.
    advance(0.016);
    touch_move(CGPointMake(-100, 900));
    touch_up();
    EXPECT_EQ(send<CGPoint>(window, "center"_sel), CGPointMake(-80, 1110));
}

TEST(Gestures, ATapOnTheTitleBarRaisesTheWindow) {
    boot(gesture_setup());
    id back = open_window(CGRectMake(20, 100, 200, 300));
    id front = open_window(CGRectMake(150, 500, 200, 300));
    ASSERT_EQ(floating_windows().back(), front);
    tap(screen_center(part(back, "titleBar")));
    EXPECT_EQ(floating_windows().back(), back);
}

TEST(Gestures, AFreeStretchAppliesTheFingersMovement) {
    boot(gesture_setup());
    id window = open_window(CGRectMake(10, 20, 300, 400));
    send(window, "setIsAspectLock:"_sel, NO);
    stretch(window, CGPointMake(30, -20));
    EXPECT_EQ(frame_of(window), CGRectMake(10, 20, 330, 380));
    EXPECT_EQ(floating_windows().back(), window) << "raised";
}

TEST(Gestures, ALockedStretchGrowsTheHeightByTheAppsRatio) {
    boot(gesture_setup());
    struct Case {
        long orientation;
        CGPoint delta;
        double dh;  // single precision, then widened
    };
    const Case cases[] = {
        {1, {10, 50}, 21.64102554321289},  // 10 x 844 / 390; the +50 has no effect
        {3, {10, 0}, double(float(10.0 * 390 / 844))},
        {4, {10, 0}, double(float(10.0 * 390 / 844))},
        {2, {10, 0}, double(float(10.0 * 390 / 844))},  // upside down uses w / h too
        {1, {-20, 0}, double(float(-20.0 * 844 / 390))},  // a drag to the left shrinks in proportion
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(springboard::set_scene_orientation(notes_scene, c.orientation));
        AutoreleasePool pool;
        id window = open_window(CGRectMake(10, 20, 300, 400));
        stretch(window, c.delta);
        EXPECT_EQ(frame_of(window).size.width, 300 + c.delta.x) << c.orientation;
        EXPECT_EQ(frame_of(window).size.height, 400 + c.dh) << c.orientation;
        send(window, "removeFromSuperview"_sel);
    }
}

TEST(Gestures, AStretchNeverTakesTheWindowBelowItsFloorOrToANonFiniteSize) {
    boot(gesture_setup());
    id window = open_window(CGRectMake(10, 20, 300, 400));
    send(window, "setIsAspectLock:"_sel, NO);
    stretch(window, CGPointMake(-500, -900));
    CGRect f = frame_of(window);
    EXPECT_EQ(f.size.width, 100) << "the bar's design width";
    EXPECT_EQ(f.size.height, 30 + 20) << "the title bar and a strip of content";
    // No scene: the ratio is not finite, so a locked stretch leaves the height.
    id orphan = open_window(CGRectMake(10, 500, 300, 200), "com.example.none");
    stretch(orphan, CGPointMake(40, 0));
    EXPECT_EQ(frame_of(orphan), CGRectMake(10, 500, 340, 200));
}

namespace {

// Counts the window's layout passes, telling those run within a stretch step from
// those run after it (by UIKit, at the end of the turn).
struct PassCount {
    int in_step = 0;
    int after_step = 0;
    bool stepping = false;
};
PassCount g_passes;
void (*g_layout_previous)(id, SEL) = nullptr;
void (*g_pan_previous)(id, SEL, id) = nullptr;
void counted_layout(id self, SEL sel) {
    ++(g_passes.stepping ? g_passes.in_step : g_passes.after_step);
    g_layout_previous(self, sel);
}
void marked_pan(id self, SEL sel, id recognizer) {
    g_passes.stepping = true;
    g_pan_previous(self, sel, recognizer);
    g_passes.stepping = false;
}

}  // namespace

// Every movement on the handle lays the window out once, within the step, also the
// Began message's zero change; UIKit has nothing left to lay out after it.
TEST(Gestures, EachStretchMovementLaysTheWindowOutOnceAtOnce) {
    boot(gesture_setup());
    Class window_class = objc_getClass("FWWindowView");
    substrate::hook_message(window_class, "layoutSubviews"_sel, &counted_layout, &g_layout_previous);
    substrate::hook_message(window_class, "sizeChangePan:"_sel, &marked_pan, &g_pan_previous);
    id window = open_window(CGRectMake(10, 20, 300, 400));
    send(window, "setIsAspectLock:"_sel, NO);
    CGPoint start = handle_center(window);
    touch_down(start);  // a turn, which also runs the layout the window's opening asked for
    g_passes = {};
    advance(0.016);
    touch_move(CGPointMake(start.x + 12, start.y));  // Began: a zero change
    EXPECT_EQ(g_passes.in_step, 1);
    for (int i = 1; i <= 3; ++i) {
        advance(0.016);
        touch_move(CGPointMake(start.x + 12 + 10 * i, start.y + 5 * i));
        EXPECT_EQ(g_passes.in_step, 1 + i);
    }
    EXPECT_EQ(g_passes.after_step, 0) << "no second pass at the end of the turn";
    // The last step's pass saw the window's final size.
    CGSize area = frame_of(send<id>(window, "mainView"_sel)).size;
    EXPECT_EQ(frame_of(window).size, CGSizeMake(330, 415));
    EXPECT_DOUBLE_EQ(send<CGAffineTransform>(send<id>(window, "contentView"_sel), "transform"_sel).a, area.width / 390);
    touch_up();
}

TEST(Gestures, ADoubleTapFitsTheHeightAndFlipsTheLock) {
    boot(gesture_setup());
    id window = open_window(CGRectMake(50, 60, 300, 500));
    CGPoint handle = handle_center(window);
    tap(handle);
    advance(0.15);
    tap(handle);
    const CGRect fitted = CGRectMake(50, 60, 300, 679.2307692307692);
    EXPECT_EQ(frame_of(window), fitted) << "the model value at once";
    EXPECT_FALSE(send<BOOL>(window, "isAspectLock"_sel));
    uikit_control::ViewInfo off = uikit_control::view_info(static_cast<UIView*>(part(window, "sizeChanger")));
    EXPECT_EQ(off.background_color, (Rgba{0, 0, 0, 0})) << "the lock-off look at once";
    EXPECT_EQ(off.border_width, 2.0);
    EXPECT_EQ(off.border_color, (Rgba{0.3, 0.5, 0.9, 1})) << "the border colour stays";
    // It animates over 0.2 s.
    EXPECT_LT(uikit_control::presentation(static_cast<UIView*>(window)).frame.size.height, 679.0);
    advance(0.25);
    EXPECT_EQ(uikit_control::presentation(static_cast<UIView*>(window)).frame, fitted);

    // The second double tap fits again and switches the lock back on.
    send(window, "setFrame:"_sel, CGRectMake(50, 60, 200, 500));
    handle = handle_center(window);
    tap(handle);
    advance(0.15);
    tap(handle);
    advance(0.25);
    EXPECT_EQ(frame_of(window), CGRectMake(50, 60, 200, 200 * 844.0 / 390 + 30));
    EXPECT_TRUE(send<BOOL>(window, "isAspectLock"_sel));
    uikit_control::ViewInfo on = uikit_control::view_info(static_cast<UIView*>(part(window, "sizeChanger")));
    EXPECT_EQ(on.background_color, (Rgba{0.3, 0.5, 0.9, 1}));
    EXPECT_EQ(on.border_width, 0.0);
}

TEST(Gestures, AFitWithoutASceneKeepsTheHeight) {
    boot(gesture_setup());
    id window = open_window(CGRectMake(50, 60, 300, 500), "com.example.none");
    CGPoint handle = handle_center(window);
    tap(handle);
    advance(0.15);
    tap(handle);
    advance(0.3);
    EXPECT_EQ(frame_of(window), CGRectMake(50, 60, 300, 500));
}

namespace {

class StretchOnEveryRow : public ::testing::TestWithParam<OsRow> {
protected:
    // Both libraries, the gesture theme, and the scene frames asked for.
    void boot_with(std::optional<CGRect> notes_frame, std::optional<CGRect> maps_frame = std::nullopt) {
        DeviceSetup setup = row_setup(GetParam());
        setup.files[theme_file] = theme();
        setup.config.apps[0].scene_frame = notes_frame;
        setup.config.apps[1].scene_frame = maps_frame;
        boot(setup);
    }
};

}  // namespace

// A finite ratio can still be too large for the arithmetic: a scene 1e-37 wide
// overflows the single-precision height step, and one 1e-305 wide overflows ratio x
// width in the fit. The finished size is what is checked, so the height stays.
TEST_P(StretchOnEveryRow, AHugeRatioLeavesTheHeightFinite) {
    boot_with(CGRectMake(0, 0, 1e-37, 844), CGRectMake(0, 0, 1e-305, 844));
    // Maps' card is the left one, which the first window would cover.
    id fitted = open_from_switcher("com.example.maps");
    ASSERT_NE(fitted, nil);
    CGRect before = frame_of(fitted);
    CGPoint handle = handle_center(fitted);
    tap(handle);
    advance(0.15);
    tap(handle);
    advance(0.3);
    EXPECT_EQ(frame_of(fitted), before) << "the fit keeps the height";
    EXPECT_FALSE(send<BOOL>(fitted, "isAspectLock"_sel)) << "the lock still flips";

    id window = open_from_switcher("com.example.notes");
    ASSERT_NE(window, nil);
    before = frame_of(window);
    stretch(window, CGPointMake(40, 0));
    EXPECT_EQ(frame_of(window), CGRectMake(before.origin.x, before.origin.y, before.size.width + 40, before.size.height));
}

// Locked, a drag that meets the width floor changes the height by the ratio times
// the width change that was applied, not times the whole drag.
TEST_P(StretchOnEveryRow, ALockedStretchThatMeetsTheFloorKeepsTheRatio) {
    boot_with(std::nullopt);
    id window = open_from_switcher("com.example.notes");
    ASSERT_NE(window, nil);
    const double bar = 30, ratio = 844.0 / 390;
    CGRect before = frame_of(window);
    ASSERT_NEAR((before.size.height - bar) / before.size.width, ratio, 1e-9);
    stretch(window, CGPointMake(-150, 0));
    CGRect after = frame_of(window);
    EXPECT_EQ(after.size.width, 100) << "the floor";
    EXPECT_EQ(after.size.height, before.size.height + double(float(ratio * (100 - before.size.width))));
    EXPECT_NEAR((after.size.height - bar) / after.size.width, ratio, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Rows, StretchOnEveryRow, ::testing::ValuesIn(os_rows()), os_row_test_name);
