/*
 * Extends the switcher card's long press: the earlier action runs on every device, then a phone's
 * switcher is dismissed to the home-screen layout.
 */
#include "addon/switcher_dismiss.h"

#include "UIKit/UIKit.h"
#include "common/class_cache.h"
#include "objc/message.h"

using namespace objc;
using namespace objc::literals;

namespace addon {

// Must be filled by the hook's installation before long_press_action runs, which calls it without
// a null test.
void (*g_long_press_previous)(id, SEL, id) = nullptr;

namespace {
common::KeptClass g_switcher_controller("SBMainSwitcherViewController");
common::KeptClass g_app_layout("SBAppLayout");
}  // namespace

void long_press_action(id self, SEL sel, id recognizer) {
    g_long_press_previous(self, sel, recognizer);
    id device = send<id>(objc_getClass("UIDevice"), "currentDevice"_sel);
    // Other idioms, such as iPad, stop here and keep the switcher open.
    if (send<UIUserInterfaceIdiom>(device, "userInterfaceIdiom"_sel) != UIUserInterfaceIdiomPhone) return;
    id controller = send<id>(g_switcher_controller.get(), "sharedInstance"_sel);
    id home = send<id>(g_app_layout.get(), "homeScreenAppLayout"_sel);
    send(controller, "_dismissSwitcherNoninteractivelyToAppLayout:dismissFloatingSwitcher:animated:"_sel, home, YES, YES);
}

}  // namespace addon
