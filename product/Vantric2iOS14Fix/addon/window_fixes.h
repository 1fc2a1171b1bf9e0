#pragma once

// Window fixes on OS 14 and later: app layouts answer their layout map, keyboard
// layers are shown in a window of their own above the floating windows, and closing
// a window invalidates its content view first. Main thread only.

#include "objc/objc.h"

namespace addon {

id app_layout_roles_map(id self, SEL);

extern void (*g_update_layers_previous)(id, SEL);
void update_layers(id self, SEL sel);

extern void (*g_close_button_action_previous)(id, SEL, id);
void close_button_action(id self, SEL sel, id sender);

}  // namespace addon
