/*
 * Follows a long press on a switcher card to the floating window it opens: the scene is woken at
 * once, the window is shown 0.1 s after the press is recognised and laid out 0.1 s after that. The
 * tests open the switcher, press a card and read windows, scene transitions and the keep-alive
 * log, both for running apps and for apps that have ended or have no scene yet. The last test
 * repeats over several system versions, on phones and pads.
 */
#include <gtest/gtest.h>

#include "Foundation/Foundation.h"
#include "UIKit/uikit_control.h"
#include "booted_device.h"
#include "dispatch/dispatch_control.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "objc/runtime_control.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"
#include "substrate/substrate.h"

using namespace objc;
using namespace objc::literals;
using namespace product_test;

namespace {

// Dispatch times count nanoseconds, so 500'000'000 becomes 0.5.
double seconds(dispatch_time_t t) { return double(t) / 1e9; }

std::vector<double> g_layout_times;
void (*g_layout_previous)(id, SEL) = nullptr;
// Notes the time of each layout and then runs the previous implementation, so windows are still
// laid out properly. It works only once the hook has filled g_layout_previous.
void timed_layout(id self, SEL sel) {
    g_layout_times.push_back(seconds(dispatch_control::now()));
    g_layout_previous(self, sel);
}

DeviceSetup switcher_setup() {
    DeviceSetup setup = standard_setup();
    setup.config.apps.push_back(app("com.example.mail", "Mail", false));
    return setup;
}

}  // namespace

// A press held past the recognition time, moved and released opens one window:
// shown 0.1 s after the press is recognised, laid out 0.1 s later.
TEST(SwitcherFlow, AHeldMovedReleasedPressOpensExactlyOneWindow) {
    boot(switcher_setup());
    substrate::hook_message(objc_getClass("FWWindowView"), "layoutSubviews"_sel, &timed_layout, &g_layout_previous);
    ASSERT_TRUE(springboard::open_switcher());
    CGPoint center = card_center("com.example.notes");
    touch_down(center);
    advance(0.5);  // recognised now
    // All later times count from this moment: the scene is awake at 0.05 s, there is still no
    // window at 0.09 s, the finger lifts, and at 0.11 s the window is there.
    double recognised = seconds(dispatch_control::now());
    touch_move(CGPointMake(center.x + 4, center.y + 3));
    advance(0.05);
    EXPECT_TRUE(springboard::scene("sceneID:com.example.notes-default")->foreground) << "woken at once";
    touch_move(CGPointMake(center.x + 8, center.y - 2));
    advance(0.04);
    EXPECT_TRUE(floating_windows().empty()) << "not yet";
    touch_up();
    advance(0.02);
    ASSERT_EQ(floating_windows().size(), 1u);
    id window = floating_windows()[0];
    EXPECT_EQ(text_of(send<id>(send<id>(window, "titleLabel"_sel), "text"_sel)), "Notes");
    EXPECT_EQ(text_of(send<id>(window, "bundleIdentifier"_sel)), "com.example.notes");
    // Drops the layouts recorded up to now, including those from the window's first appearance, so
    // the last entry can only come from the next 0.2 s. That stretch runs to 0.31 s and so takes
    // in the layout expected at 0.2 s.
    g_layout_times.clear();
    advance(0.2);
    EXPECT_EQ(floating_windows().size(), 1u) << "the moves and the release opened nothing more";
    ASSERT_FALSE(g_layout_times.empty());
    EXPECT_NEAR(g_layout_times.back(), recognised + 0.2, 1e-6) << "the direct layout 0.2 s after the press";
}

TEST(SwitcherFlow, APressOnAnAppThatIsNotRunningOpensNothing) {
    boot(switcher_setup());
    // The app is launched and then ended so that the switcher has a card for it without a running
    // process behind it.
    ASSERT_TRUE(springboard::launch_app("com.example.mail", true));
    advance(1);
    ASSERT_TRUE(springboard::terminate_app("com.example.mail"));
    ASSERT_TRUE(springboard::open_switcher());
    // Earlier launches have left transitions in the list, so only growth after this point would
    // show a woken scene.
    std::size_t transitions = springboard::foreground_transitions().size();
    long_press(card_center("com.example.mail"));
    advance(1);
    EXPECT_TRUE(floating_windows().empty());
    EXPECT_EQ(springboard::foreground_transitions().size(), transitions) << "no scene woken";
}

TEST(SwitcherFlow, TwoPressesOpenTwoWindowsForTheSameScene) {
    DeviceSetup setup = switcher_setup();
    setup.config.keep_alive_manager = true;
    // Chosen to differ from the 390 by 844 screen, so that the frame check at the end can tell
    // which of the two sizes the host view took.
    setup.config.apps[0].scene_frame = CGRectMake(0, 0, 300, 600);
    boot(setup);
    ASSERT_TRUE(springboard::open_switcher());
    long_press(card_center("com.example.notes"));
    advance(0.5);
    long_press(card_center("com.example.notes"));
    advance(0.5);
    std::vector<id> windows = floating_windows();
    ASSERT_EQ(windows.size(), 2u);
    // The same scene object stands behind both windows, yet each opening is reported to the
    // keep-alive manager, which makes two log entries.
    EXPECT_EQ(send<id>(windows[0], "scene"_sel), send<id>(windows[1], "scene"_sel));
    ASSERT_EQ(springboard::keep_alive_log().size(), 2u);
    EXPECT_EQ(springboard::keep_alive_log()[0].scene_identifier, "sceneID:com.example.notes-default");
    EXPECT_TRUE(springboard::keep_alive_log()[0].foreground);
    // The host views took the container's frame before it was set to the screen's bounds.
    id container = send<id>(windows[0], "contentView"_sel);
    std::vector<UIView*> hosts = uikit_control::view_info(static_cast<UIView*>(container)).subviews;
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(frame_of(hosts[0]), CGRectMake(0, 0, 300, 600)) << "the scene's frame, not the screen's";
}

TEST(SwitcherFlow, WithoutTheKeepAliveClassAWindowStillOpens) {
    boot(switcher_setup());
    ASSERT_TRUE(springboard::open_switcher());
    long_press(card_center("com.example.maps"));
    advance(0.5);
    EXPECT_EQ(floating_windows().size(), 1u);
    EXPECT_TRUE(springboard::switcher_visible()) << "on 13.7 without the add-on the switcher stays";
}

TEST(SwitcherFlow, TheCardsAddedMethodsMakeLayerHostViews) {
    boot(switcher_setup());
    ASSERT_TRUE(springboard::open_switcher());
    AutoreleasePool pool;
    UIView* card = springboard::switcher_cards()[0].card;
    // Takes no identifier, so the result is compared with the app the card itself belongs to. The
    // second method is given one and need not concern the card's own app.
    id view = send<id>(card, "FWgetFBmainView"_sel);
    ASSERT_NE(view, nil);
    EXPECT_EQ(springboard::hosted_layer(static_cast<UIView*>(view))->bundle_identifier,
              springboard::switcher_cards()[0].bundle_identifier);
    id other = send<id>(card, "FWgetFBmainViewWithBundleID:"_sel, ns::string("com.example.maps"));
    EXPECT_EQ(frame_of(other), CGRectMake(0, 0, 390, 844));
}

namespace {

class SceneWaitRows : public ::testing::TestWithParam<OsRow> {};

}  // namespace

// A running app whose scene has not appeared yet: a press on its card opens nothing
// and tells nobody, as for an app that is not running; once the scene is there, a
// press opens a window of half its size.
TEST_P(SceneWaitRows, APressBeforeTheSceneExistsOpensNothing) {
    DeviceSetup setup = row_setup(GetParam());
    setup.config.keep_alive_manager = true;
    springboard::AppConfig mail = app("com.example.mail", "Mail", false);
    // Five seconds, given in nanoseconds. The app therefore counts as launched at the first press,
    // 0.1 s in, while its scene is still missing.
    mail.launch_delay_ns = 5'000'000'000;
    setup.config.apps.push_back(mail);
    boot(setup);
    ASSERT_TRUE(springboard::launch_app("com.example.mail", true));
    advance(0.1);
    ASSERT_FALSE(springboard::scene("sceneID:com.example.mail-default")) << "still to come";
    EXPECT_EQ(open_from_switcher("com.example.mail"), nil);
    // Counts live objects, so a window that was made but never shown would be caught as well.
    EXPECT_EQ(objc::live_instance_count("FWWindowView"), 0);
    EXPECT_TRUE(springboard::keep_alive_log().empty());
    // With the time already passed, this goes beyond the five seconds and the scene exists for the
    // second press.
    advance(5);
    ASSERT_TRUE(springboard::scene("sceneID:com.example.mail-default"));
    id window = open_from_switcher("com.example.mail");
    ASSERT_NE(window, nil);
    // Works out the expected width from the row's own screen, since the rows mix phones and pads;
    // a 390 wide phone gives 195.
    EXPECT_EQ(frame_of(window).size.width, springboard::default_screen_size(GetParam().idiom).width / 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, SceneWaitRows, ::testing::ValuesIn(os_rows(Idioms::phone_and_pad)), os_row_test_name);
