/*
 * Drives the minimise, maximise and close commands of a floating window, mostly through simulated
 * touches, then checks frames, borders, saved state and whether the app's scene stays in the
 * foreground. Each test boots first, since the overlay belongs to the booted product, then opens a
 * window, presses a button and advances the virtual clock where an animation has to end. The
 * single tests build a window directly at a known frame; the row suites open theirs from the
 * switcher and repeat on several OS versions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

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

// Needs a booted device. The queue is drained after the frame is set, so the title bar and buttons
// are laid out before a test reads their frames or touches them.
id open_window(CGRect frame) {
    id window = make_window("com.example.notes");
    send(overlay(), "addSubview:"_sel, window);
    send(window, "setFrame:"_sel, frame);
    run_until_idle();
    return window;
}

id part(id window, const char* name) { return send<id>(window, sel_registerName(name)); }
uikit_control::ViewInfo info(id view) { return uikit_control::view_info(static_cast<UIView*>(view)); }
double border(id window) { return info(window).border_width; }
void press(id window, const char* button) { tap(screen_center(part(window, button))); }

// A drag that moves whatever the finger holds by `delta` after the pan is recognised.
void drag_by(CGPoint start, CGPoint delta) {
    // These 12 points only get the pan recognised and do not move the window. Starting at (60,
    // 112) with a delta of (-30, -90), the finger goes to (72, 112) and then (42, 22), while the
    // window moves by (-30, -90) alone.
    CGPoint recognised = CGPointMake(start.x + 12, start.y);
    touch_down(start);
    advance(0.016);
    touch_move(recognised);
    advance(0.016);
    touch_move(CGPointMake(recognised.x + delta.x, recognised.y + delta.y));
    advance(0.016);
    touch_up();
}

}  // namespace

TEST(Commands, MinimiseToATabAndRestoreWhereTheTabNowIs) {
    boot(standard_setup());
    id window = open_window(CGRectMake(40, 100, 300, 500));
    // The open state's frames and colours are read before the press, because minimising changes
    // them and restoring must bring them back.
    CGRect label_frame = frame_of(part(window, "titleLabel"));
    CGRect min_frame = frame_of(part(window, "minButton"));
    std::optional<Rgba> min_color = info(part(window, "minButton")).background_color;
    std::optional<Rgba> bar_color = info(part(window, "titleBar")).background_color;

    press(window, "minButton");
    EXPECT_FALSE(send<BOOL>(window, "isOpen"_sel)) << "as soon as the press is handled";
    EXPECT_EQ(send<CGRect>(window, "prevFrame"_sel), CGRectMake(40, 100, 300, 500));
    // The frame is the model value, so it already holds the end of the animation: the old origin
    // with a tab size of 100 x 24.
    EXPECT_EQ(frame_of(window), CGRectMake(40, 100, 100, 24));
    EXPECT_EQ(border(window), 1.0) << "a border while the animation runs";
    advance(0.25);
    EXPECT_EQ(border(window), 0.0);
    EXPECT_EQ(frame_of(part(window, "minButton")), CGRectMake(0, 0, 100, 24));
    EXPECT_EQ(frame_of(part(window, "titleLabel")), CGRectMake(0, 0, 100, 24));
    EXPECT_EQ(info(part(window, "minButton")).background_color, bar_color);
    EXPECT_EQ(send<CGRect>(window, "saveMinButtonFrame"_sel), min_frame);

    // The tab is dragged by its title bar, resized by someone, then restored.
    drag_by(CGPointMake(60, 112), CGPointMake(-30, -90));
    EXPECT_EQ(frame_of(window).origin, CGPointMake(10, 10));
    // A size other than the tab's own 100 x 24 shows that restoring takes only the origin from the
    // current frame; 300 x 500 comes from the saved one.
    send(window, "setFrame:"_sel, CGRectMake(10, 10, 120, 30));
    run_until_idle();
    press(window, "minButton");
    EXPECT_TRUE(send<BOOL>(window, "isOpen"_sel));
    EXPECT_EQ(frame_of(window), CGRectMake(10, 10, 300, 500)) << "prevFrame's size at the tab's origin";
    EXPECT_EQ(border(window), 1.0);
    advance(0.25);
    EXPECT_EQ(border(window), 0.0);
    EXPECT_EQ(frame_of(part(window, "minButton")), min_frame);
    EXPECT_EQ(frame_of(part(window, "titleLabel")), label_frame);
    EXPECT_EQ(info(part(window, "minButton")).background_color, min_color);
}

TEST(Commands, MaximiseFillsTheScreenAndSavesNothing) {
    boot(standard_setup());
    id window = open_window(CGRectMake(40, 100, 300, 500));
    press(window, "minButton");
    advance(0.25);
    CGRect saved = send<CGRect>(window, "prevFrame"_sel);
    // The minimised tab is all minimise button, so maximise is sent as its button would.
    send(window, "maxButtonAction:"_sel, part(window, "maxButton"));
    EXPECT_EQ(border(window), 0.0) << "maximise never shows the border";
    advance(0.25);
    EXPECT_EQ(frame_of(window), CGRectMake(0, 0, 390, 844));
    EXPECT_FALSE(send<BOOL>(window, "isOpen"_sel)) << "still minimised";
    // prevFrame still holds the frame from before minimising. If maximise stored the tab's frame
    // or the screen's there, a later restore would lose the 300 x 500 size.
    EXPECT_EQ(send<CGRect>(window, "prevFrame"_sel), saved);
    send(window, "maxButtonAction:"_sel, part(window, "maxButton"));
    advance(0.25);
    EXPECT_EQ(frame_of(window), CGRectMake(0, 0, 390, 844)) << "no inverse";
}

TEST(Commands, CloseSendsTheSceneAwayAndTakesTheWindowOff) {
    DeviceSetup setup = standard_setup();
    setup.config.keep_alive_manager = true;
    boot(setup);
    id window = open_window(CGRectMake(40, 100, 300, 500));
    // Closing takes both views out of their superviews, which could release them; these references
    // keep them alive so they can still be asked for a superview afterwards.
    Ref<> held = window;
    Ref<> content = send<id>(window, "contentView"_sel);
    press(window, "closeButton");
    EXPECT_EQ(send<id>(window, "superview"_sel), nil);
    EXPECT_EQ(send<id>(content, "superview"_sel), nil);
    EXPECT_FALSE(springboard::scene("sceneID:com.example.notes-default")->foreground);
    ASSERT_EQ(springboard::keep_alive_log().size(), 1u);
    EXPECT_FALSE(springboard::keep_alive_log()[0].foreground);
    EXPECT_TRUE(send<BOOL>(window, "isOpen"_sel)) << "close changes no property";
}

TEST(Commands, CloseWithoutTheKeepAliveClassStillSleepsAndRemoves) {
    boot(standard_setup());
    id window = open_window(CGRectMake(40, 100, 300, 500));
    press(window, "closeButton");
    // Nothing here holds the window after the close, so the overlay's list is asked instead of the
    // window itself.
    EXPECT_TRUE(floating_windows().empty());
    EXPECT_FALSE(springboard::scene("sceneID:com.example.notes-default")->foreground);
}

namespace {

class CloseRows : public ::testing::TestWithParam<OsRow> {};

// Counts only the calls that report a scene leaving the foreground, so other entries in the log do
// not disturb the expected 0 and 1.
std::size_t keep_alive_goodbyes() {
    std::size_t count = 0;
    for (const springboard::KeepAliveCall& call : springboard::keep_alive_log()) count += !call.foreground;
    return count;
}

}  // namespace

// Two windows of one scene: closing one leaves the scene awake for the other (the
// keep-alive add-on hears nothing); the last close sends it away.
TEST_P(CloseRows, TheSceneSleepsWithItsLastWindowOnly) {
    DeviceSetup setup = row_setup(GetParam());
    setup.config.keep_alive_manager = true;
    boot(setup);
    const std::string scene = "sceneID:com.example.notes-default";
    id first = open_from_switcher("com.example.notes");
    id second = open_from_switcher("com.example.notes");
    ASSERT_TRUE(first && second);
    CGPoint bar = screen_center(part(second, "titleBar"));
    // The second window opens in front of the first, and a press goes to whatever is on top, so it
    // must move before the first one's close button can be reached.
    drag(bar, CGPointMake(bar.x + 150, bar.y + 400));  // off the first window
    press(first, "closeButton");
    advance(0.1);
    EXPECT_TRUE(springboard::scene(scene)->foreground);
    EXPECT_EQ(keep_alive_goodbyes(), 0u);
    press(second, "closeButton");
    advance(0.1);
    EXPECT_FALSE(springboard::scene(scene)->foreground);
    EXPECT_EQ(keep_alive_goodbyes(), 1u);
    EXPECT_EQ(springboard::keep_alive_log().back().scene_identifier, scene);
}

INSTANTIATE_TEST_SUITE_P(Rows, CloseRows, ::testing::ValuesIn(os_rows()), os_row_test_name);

namespace {

class MaximiseRows : public ::testing::TestWithParam<OsRow> {};

// The window's frame in screen points.
CGRect screen_rect(id view) {
    // Converts two opposite corners, since a turned view can swap which one is left or top. After
    // a quarter turn they may land at (390, 0) and (0, 844); the minimums and absolute differences
    // still give (0, 0, 390, 844).
    CGRect b = send<CGRect>(view, "bounds"_sel);
    CGPoint p = uikit_control::convert_to_screen(static_cast<UIView*>(view), b.origin);
    CGPoint q = uikit_control::convert_to_screen(static_cast<UIView*>(view),
                                                 CGPointMake(b.origin.x + b.size.width, b.origin.y + b.size.height));
    return CGRectMake(std::min(p.x, q.x), std::min(p.y, q.y), std::abs(q.x - p.x), std::abs(q.y - p.y));
}

void expect_near(CGRect a, CGRect b, const std::string& what) {
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-9) << what;
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-9) << what;
    EXPECT_NEAR(a.size.width, b.size.width, 1e-9) << what;
    EXPECT_NEAR(a.size.height, b.size.height, 1e-9) << what;
}

}  // namespace

// Maximise fills the screen as the user sees it in every device orientation: on a
// phone the overlay turns with the device, so the window takes the screen's bounds
// in the overlay's coordinates.
TEST_P(MaximiseRows, MaximiseFillsTheScreenAsSeen) {
    boot(row_setup(GetParam()));
    id window = open_from_switcher("com.example.notes");
    ASSERT_NE(window, nil);
    // Landscape, portrait, then the other landscape: with portrait in between, each change from
    // one to the next is a quarter turn.
    for (long orientation : {3L, 1L, 4L}) {
        springboard::turn_device(orientation);
        advance(0.5);
        press(window, "maxButton");
        advance(0.3);
        // Compared in screen points because the window's own frame is in the overlay's
        // coordinates, where width and height can be swapped while the device is turned.
        expect_near(screen_rect(window), uikit_control::screen_bounds(), "orientation " + std::to_string(orientation));
        send(window, "setFrame:"_sel, CGRectMake(0, 100, 200, 300));  // small again, for the next press
        run_until_idle();
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MaximiseRows, ::testing::ValuesIn(os_rows(Idioms::phone_and_pad)), os_row_test_name);
