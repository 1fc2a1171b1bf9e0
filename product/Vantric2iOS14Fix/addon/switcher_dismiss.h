#pragma once

// On a phone, a long press on a switcher card also dismisses the switcher to the
// home screen, on every call of the action, so the new window is seen over the
// home screen. Main thread only.

#include "objc/objc.h"

namespace addon {

extern void (*g_long_press_previous)(id, SEL, id);
void long_press_action(id self, SEL sel, id recognizer);

}  // namespace addon
