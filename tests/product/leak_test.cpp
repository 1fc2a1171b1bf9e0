/*
 * Counts live Objective-C instances to check that closed floating windows leave nothing behind.
 * Two windows are opened from switcher cards, one is minimised and a scene's layers are changed,
 * then both are closed and the counts read again.
 */
#include <gtest/gtest.h>

#include "booted_device.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "objc/runtime.h"
#include "objc/runtime_control.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"

using namespace objc;
using namespace objc::literals;
using namespace product_test;

namespace {

CGPoint card_center(std::size_t index) {
    // at() throws when there is no such card, so a wrong index fails the test.
    CGRect r = springboard::switcher_cards().at(index).screen_rect;
    return CGPointMake(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
}

std::int64_t live(const char* name) { return objc::live_instance_count(name); }

}  // namespace

// After every window is closed and the main queue has drained, nothing of them is
// alive: not the windows, their containers nor their host views.
TEST(Leaks, ClosingFreesEverythingAWindowHeld) {
    DeviceSetup setup = standard_setup();
    setup.config.apps[0].layers = {springboard::LayerKind::app, springboard::LayerKind::app};
    boot(setup);
    // Taken before the switcher opens; the last check wants a return to this count, not zero.
    std::int64_t host_views_before = live("_UIContextLayerHostView");
    ASSERT_TRUE(springboard::open_switcher());
    long_press(card_center(0));
    advance(0.5);
    long_press(card_center(1));
    advance(0.5);
    ASSERT_EQ(floating_windows().size(), 2u);
    springboard::close_switcher();
    // Use them a little: minimise one, stretch the other's lock, refresh their layers.
    tap(screen_center(send<id>(floating_windows()[0], "minButton"_sel)));
    advance(0.3);
    // Goes from the two app layers set up above to one.
    ASSERT_TRUE(springboard::set_scene_layers("sceneID:com.example.notes-default", {springboard::LayerKind::app}));
    // Both windows still count here, the minimised one included, which gives the zeros below their
    // meaning.
    EXPECT_EQ(live("FWWindowView"), 2);
    EXPECT_EQ(live("_UISceneLayerHostContainerView"), 2);

    // The list is fetched anew on each pass because closing shortens it; back() is the frontmost
    // window, so no other covers its button.
    while (!floating_windows().empty()) {
        tap(screen_center(send<id>(floating_windows().back(), "closeButton"_sel)));
        advance(0.3);
    }
    run_until_idle();
    EXPECT_EQ(live("FWWindowView"), 0);
    EXPECT_EQ(live("_UISceneLayerHostContainerView"), 0);
    EXPECT_EQ(live("_UIContextLayerHostView"), host_views_before);
    EXPECT_EQ(live("UIPanGestureRecognizer"), 0);
    EXPECT_EQ(live("UIButton"), 0);
    EXPECT_EQ(live("UILabel"), std::int64_t(springboard::icons().size()) + 1)
        << "only the home screen's icon labels and its status bar's clock";
}
