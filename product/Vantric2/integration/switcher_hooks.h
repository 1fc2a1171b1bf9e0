#pragma once

// The switcher's way in: every card (SBAppSwitcherPageView) gets a long-press
// recogniser when it is made; a press on a running app's card wakes its scene and,
// 0.1 s later, opens the app in a floating window over the overlay, laid out
// another 0.1 s later. Nothing records the windows opened. Main thread only.

#include "CoreGraphics/CoreGraphics.h"
#include "objc/objc.h"

namespace integration {

extern id (*g_card_init_with_frame_previous)(id, SEL, CGRect);
id card_init_with_frame(id self, SEL sel, CGRect frame);

void card_long_press_action(id self, SEL, id recognizer);
id card_main_view_for_bundle(id self, SEL, id bundle_identifier);
id card_main_view(id self, SEL);

}  // namespace integration
