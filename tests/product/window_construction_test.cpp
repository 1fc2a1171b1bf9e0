/*
 * Builds windows on a booted device and checks how they start out: the first frame, the recorded
 * properties, the order and look of the views, and which parts move when the window is resized.
 * Most tests boot with a small theme written here and make the window directly under an
 * autorelease pool; the per-row test keeps its row's own theme and opens the window through the
 * switcher. Parts are fetched by sending a getter's name to the window. Theme and scene size
 * belong in the setup, so they must be settled before the boot, while the orientation is changed
 * afterwards.
 */
#include <gtest/gtest.h>

#include "UIKit/uikit_control.h"
#include "booted_device.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"

using namespace objc;
using namespace objc::literals;
using namespace product_test;
using uikit_control::Rgba;

namespace {

plist::Value num(double v) { return number(v); }
// All elements built here share one colour, so tests tell them apart by frame, radius and anchor.
plist::Value element(double x, double y, double w, double h, bool right, double radius) {
    return plist::Value::dictionary({{"Color", rgba(0.2, 0.4, 0.6, 1)},
                                     {"Frame", rect(x, y, w, h)},
                                     {"CornerRadius", num(radius)},
                                     {"RightAnchor", plist::Value::boolean(right)}});
}

// Title bar 24 high; the stretch handle at (80, 0, 20, 20), anchored as asked.
std::string theme(bool handle_right) {
    // The handle ends at 80 + 20 = 100, flush with the right edge of a window 100 wide, which
    // makes the anchoring tests easy to compute. MinButton, MaxButton and several keys of the bar
    // and label are left out, so these tests also lean on missing theme values being accepted.
    return plist_xml(plist::Value::dictionary({
        {"StretchButton", element(80, 0, 20, 20, handle_right, 4)},
        {"CloseButton", element(4, 4, 16, 16, false, 8)},
        {"TitleBar", plist::Value::dictionary({{"Frame", plist::Value::dictionary({{"Height", num(24)}})}})},
        {"TitleLabel", plist::Value::dictionary({{"Frame", plist::Value::dictionary({{"X", num(24)}, {"Width", num(40)},
                                                                                     {"Height", num(24)}})},
                                                 {"FontSize", num(13)}})},
    }));
}

// Only the theme file is replaced; the rest of the standard setup stays. The handle is anchored to
// the right unless the caller asks otherwise.
DeviceSetup setup_with_theme(bool handle_right = true) {
    DeviceSetup setup = standard_setup();
    setup.files[theme_file] = theme(handle_right);
    return setup;
}

uikit_control::ViewInfo info(id view) { return uikit_control::view_info(static_cast<UIView*>(view)); }
id part(id window, const char* name) { return send<id>(window, sel_registerName(name)); }

}  // namespace

// Width and height are half the scene's, with the 24-point bar added to the height: 390 / 2 = 195
// and 844 / 2 + 24 = 446. In orientation 3 the sides swap first, giving 844 / 2 = 422 and 390 / 2
// + 24 = 219. The orientation is set before each new window because the first frame is worked out
// when the window is made.
TEST(WindowConstruction, TheFirstFrameIsHalfTheSceneWithTheTitleBar) {
    boot(setup_with_theme());
    std::string notes = springboard::default_scene_identifier("com.example.notes");
    AutoreleasePool pool;
    EXPECT_EQ(frame_of(make_window("com.example.notes")), CGRectMake(0, 100, 195, 446)) << "390 x 844, portrait";
    ASSERT_TRUE(springboard::set_scene_orientation(notes, 3));
    EXPECT_EQ(frame_of(make_window("com.example.notes")), CGRectMake(0, 100, 422, 219)) << "orientation 3";
    ASSERT_TRUE(springboard::set_scene_orientation(notes, 2));
    EXPECT_EQ(frame_of(make_window("com.example.notes")), CGRectMake(0, 100, 422, 219)) << "2 is not portrait here";
    EXPECT_EQ(frame_of(make_window("com.example.none")), CGRectMake(0, 100, 100, 24 + 20)) << "no scene: the floor";
}

namespace {

class FirstFrameOnEveryRow : public ::testing::TestWithParam<OsRow> {};

}  // namespace

// The first frame keeps the floor a stretch keeps: a scene 100 points wide gives a
// window 100 wide, not 50, so the right-anchored buttons stay off the close button
// (the installed theme's, with its 26-point bar) and a tap on close closes.
TEST_P(FirstFrameOnEveryRow, ANarrowSceneGivesAWindowOnTheFloor) {
    DeviceSetup setup = row_setup(GetParam());
    // The narrow scene is given to the first app, which has to be the one opened below. Half of
    // 100 x 300 is 50 x 150; the width is raised to 100, and the height becomes 150 + 26 = 176.
    setup.config.apps[0].scene_frame = CGRectMake(0, 0, 100, 300);
    boot(setup);
    id window = open_from_switcher("com.example.notes");
    ASSERT_NE(window, nil);
    EXPECT_EQ(frame_of(window), CGRectMake(0, 100, 100, 150 + 26));
    tap(screen_center(part(window, "closeButton")));
    EXPECT_TRUE(floating_windows().empty()) << "closed, not maximised";
}

INSTANTIATE_TEST_SUITE_P(Rows, FirstFrameOnEveryRow, ::testing::ValuesIn(os_rows()), os_row_test_name);

TEST(WindowConstruction, TheRecordStartsOpenAndLocked) {
    boot(setup_with_theme());
    AutoreleasePool pool;
    id window = make_window("com.example.notes");
    EXPECT_TRUE(send<BOOL>(window, "isOpen"_sel));
    EXPECT_TRUE(send<BOOL>(window, "isAspectLock"_sel));
    EXPECT_EQ(text_of(send<id>(window, "oldRequester"_sel)), "");
    EXPECT_EQ(text_of(send<id>(window, "bundleIdentifier"_sel)), "com.example.notes");
    EXPECT_EQ(text_of(send<id>(part(window, "titleLabel"), "text"_sel)), "") << "the caller sets the title";
    EXPECT_EQ(send<CGRect>(window, "prevFrame"_sel), CGRectZero);
    EXPECT_EQ(send<CGPoint>(window, "offset"_sel), CGPointZero);
    // The content keeps the scene's full size, 390 x 844, though the window around it starts at
    // half of that.
    EXPECT_EQ(send<long>(window, "contentViewOrientation"_sel), 1);
    EXPECT_EQ(send<CGRect>(window, "contentViewFrame"_sel), CGRectMake(0, 0, 390, 844));
    // Setters named after the property.
    send(window, "setIsOpen:"_sel, NO);
    EXPECT_FALSE(send<BOOL>(window, "isOpen"_sel));
}

TEST(WindowConstruction, TheChromeIsLaidOutAndStackedAsDesigned) {
    boot(setup_with_theme());
    AutoreleasePool pool;
    id window = make_window("com.example.notes");
    uikit_control::ViewInfo w = info(window);
    EXPECT_TRUE(w.clips_to_bounds);
    EXPECT_EQ(w.corner_radius, 5.0);
    EXPECT_EQ(w.border_width, 0.0) << "invisible right after construction";
    EXPECT_EQ(w.border_color, (Rgba{0.5, 0.5, 0.5, 1}));
    EXPECT_FALSE(w.background_color);
    ASSERT_EQ(w.subviews.size(), 2u);
    // Subviews are listed from back to front, so index 0 is the content and index 1 covers it
    // where they overlap.
    EXPECT_EQ(static_cast<id>(w.subviews[0]), part(window, "mainView"));
    EXPECT_EQ(static_cast<id>(w.subviews[1]), part(window, "titleBar")) << "the bar above the content";

    uikit_control::ViewInfo bar = info(part(window, "titleBar"));
    // 34 is a flexible width (2) plus a flexible bottom margin (32): the bar widens with the
    // window and stays at the top with its height unchanged.
    EXPECT_EQ(bar.autoresizing_mask, 34u);
    std::vector<id> order(bar.subviews.begin(), bar.subviews.end());
    // The order matters for drawing and touches: the label comes last and so lies above the
    // buttons and the handle.
    EXPECT_EQ(order, (std::vector<id>{part(window, "sizeChanger"), part(window, "closeButton"), part(window, "maxButton"),
                                      part(window, "minButton"), part(window, "titleLabel")}));
    uikit_control::ViewInfo label = info(part(window, "titleLabel"));
    // 39 makes the width (2), both side margins (1 and 4) and the bottom margin (32) flexible, so
    // extra width is shared out and the label keeps its height at the top.
    EXPECT_EQ(label.autoresizing_mask, 39u);
    EXPECT_EQ(label.font_size, 13);
    EXPECT_EQ(label.font_weight, 1.0);
    // UIKit's hit-testing skips a view with interaction off, so touches on the title reach what
    // lies beneath it, the bar with its recognisers included.
    EXPECT_FALSE(label.user_interaction_enabled);

    uikit_control::ViewInfo main_view = info(part(window, "mainView"));
    // The window is 446 high, and the 24 of the bar leaves 422.
    EXPECT_EQ(main_view.frame, CGRectMake(0, 24, 195, 422)) << "below a strip of the title bar's height";
    // With this off, UIKit derives no constraints from the view's autoresizing mask. The resize at
    // the end of the test shows that the view follows the window all the same.
    EXPECT_FALSE(main_view.translates_autoresizing_mask);
    EXPECT_TRUE(main_view.clips_to_bounds);
    EXPECT_EQ(main_view.background_color, (Rgba{1.0 / 3, 1.0 / 3, 1.0 / 3, 1}));

    uikit_control::ViewInfo handle = info(part(window, "sizeChanger"));
    EXPECT_EQ(handle.class_name, "UIButton");
    EXPECT_EQ(handle.border_width, 0.0);
    EXPECT_EQ(handle.border_color, handle.background_color) << "filled, no border: the lock is on";

    // Two recognisers on the bar, two on the handle.
    for (const char* view : {"titleBar", "sizeChanger"}) {
        id recognizers = send<id>(part(window, view), "gestureRecognizers"_sel);
        EXPECT_EQ(send<unsigned long>(recognizers, "count"_sel), 2u) << view;
    }
    // The content area follows the window below the strip.
    send(window, "setFrame:"_sel, CGRectMake(0, 100, 300, 500));
    // The strip keeps its 24 points and the content takes the rest: 500 - 24 = 476.
    EXPECT_EQ(frame_of(part(window, "mainView")), CGRectMake(0, 24, 300, 476));
}

TEST(WindowConstruction, RightAnchoredChromeFollowsTheRightEdge) {
    boot(setup_with_theme(true));
    AutoreleasePool pool;
    id window = make_window("com.example.notes");
    // The window starts 195 wide, so it is first brought to 100, where the handle is back at its
    // theme position of x = 80. Widening by 200 then moves it to 280, and its right edge is again
    // the window's, at 300.
    send(window, "setFrame:"_sel, CGRectMake(0, 100, 100, 300));
    send(window, "setFrame:"_sel, CGRectMake(0, 100, 300, 300));
    EXPECT_EQ(frame_of(part(window, "sizeChanger")), CGRectMake(280, 0, 20, 20));
    EXPECT_EQ(frame_of(part(window, "closeButton")), CGRectMake(4, 4, 16, 16)) << "left-anchored";
}

// The same two resizes with the flag off: the handle stays at x = 80, so the anchor alone decides
// whether it moves.
TEST(WindowConstruction, LeftAnchoredChromeStays) {
    boot(setup_with_theme(false));
    AutoreleasePool pool;
    id window = make_window("com.example.notes");
    send(window, "setFrame:"_sel, CGRectMake(0, 100, 100, 300));
    send(window, "setFrame:"_sel, CGRectMake(0, 100, 300, 300));
    EXPECT_EQ(frame_of(part(window, "sizeChanger")), CGRectMake(80, 0, 20, 20));
}
