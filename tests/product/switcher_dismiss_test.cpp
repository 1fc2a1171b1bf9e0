/*
 * Checks what a long press on a switcher card does to the switcher when the add-on is loaded
 * beside the main library. On a 13.7 phone the switcher is dismissed at once and the window
 * follows 0.1 s later; on a pad, and on 12.5, the switcher stays open. Touches are sent step by
 * step where the timing or the number of calls matters, and through long_press elsewhere.
 */
#include <gtest/gtest.h>

#include "booted_device.h"
#include "objc/message.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"

using namespace objc;
using namespace objc::literals;
using namespace product_test;

namespace {

// Idiom 0 is a phone and 1 a pad. Both libraries are loaded in every case, so differences between
// the tests come from the idiom and the version.
DeviceSetup dismiss_setup(long idiom, device::OSVersion os = {13, 7, 0}) {
    DeviceSetup setup = standard_setup(os, idiom);
    setup.libraries = Libraries::main_and_addon;
    setup.config.apps.push_back(app("com.example.mail", "Mail", false));
    return setup;
}

}  // namespace

TEST(SwitcherDismiss, APhoneClosesTheSwitcherThenTheWindowOpensOverTheHomeScreen) {
    boot(dismiss_setup(0));
    ASSERT_TRUE(springboard::open_switcher());
    touch_down(card_center("com.example.notes"));
    advance(0.5);  // recognised
    EXPECT_FALSE(springboard::switcher_visible());
    ASSERT_FALSE(springboard::dismiss_log().empty());
    springboard::DismissCall call = springboard::dismiss_log()[0];
    EXPECT_TRUE(call.to_home_screen_layout);
    EXPECT_TRUE(call.dismiss_floating_switcher);
    EXPECT_TRUE(call.animated);
    EXPECT_TRUE(floating_windows().empty()) << "the window comes 0.1 s later";
    // The finger is still down when the 0.1 s run out: the window's delay counts from the
    // recognition and does not wait for the release.
    advance(0.1);
    touch_up();
    EXPECT_EQ(floating_windows().size(), 1u);
    advance(0.3);
    EXPECT_TRUE(springboard::switcher_cards().empty());
}

// Every call of the action dismisses: the press's start, each move and its end, and
// also for an app that is not running. The cards animate away, so a quick press's
// moves and end still reach the card.
TEST(SwitcherDismiss, EveryCallDismissesOnAPhone) {
    boot(dismiss_setup(0));
    // Launching and then ending the app leaves a card in the switcher for an app that is no longer
    // running.
    ASSERT_TRUE(springboard::launch_app("com.example.mail", true));
    advance(1);
    ASSERT_TRUE(springboard::terminate_app("com.example.mail"));
    ASSERT_TRUE(springboard::open_switcher());
    CGPoint center = card_center("com.example.mail");
    touch_down(center);
    advance(0.5);
    touch_move(CGPointMake(center.x + 3, center.y));
    touch_move(CGPointMake(center.x + 6, center.y));
    touch_up();
    advance(0.5);
    // One dismissal for the start, one for each of the two moves and one for the end make 4,
    // although no window opens for this app.
    EXPECT_EQ(springboard::dismiss_log().size(), 4u) << "began, two changes, ended";
    EXPECT_TRUE(floating_windows().empty());
}

TEST(SwitcherDismiss, APadKeepsTheSwitcherOpen) {
    boot(dismiss_setup(1));
    ASSERT_TRUE(springboard::open_switcher());
    long_press(card_center("com.example.notes"));
    advance(0.3);
    EXPECT_TRUE(springboard::switcher_visible());
    EXPECT_TRUE(springboard::dismiss_log().empty());
    EXPECT_EQ(floating_windows().size(), 1u);
}

TEST(SwitcherDismiss, BeforeThirteenTheMainLibrarysActionRunsAlone) {
    boot(dismiss_setup(0, {12, 5, 0}));
    ASSERT_TRUE(springboard::open_switcher());
    long_press(card_center("com.example.notes"));
    advance(0.3);
    EXPECT_TRUE(springboard::switcher_visible());
    EXPECT_EQ(floating_windows().size(), 1u);
}

TEST(SwitcherDismiss, OnFifteenAWindowOpensFromTheSwitcherThroughTheAddOn) {
    boot(dismiss_setup(0, {15, 0, 0}));
    ASSERT_TRUE(springboard::open_switcher());
    long_press(card_center("com.example.notes"));
    advance(0.3);
    ASSERT_EQ(floating_windows().size(), 1u);
    // Half the phone's screen width: 390 / 2 = 195.
    EXPECT_EQ(frame_of(floating_windows()[0]).size.width, 195);
}
