#pragma once

// Window fixes on OS 14 and later: app layouts answer their layout map, keyboard
// layers are shown in a window of their own above the floating windows from the
// moment a window is built until it closes or is minimised, and closing a window
// invalidates its content view first. Main thread only.

#include "objc/objc.h"

namespace addon {

id app_layout_roles_map(id self, SEL);

extern id (*g_init_with_content_previous)(id, SEL, id, id, id);
id init_with_content(id self, SEL sel, id content_view, id bundle_identifier, id scene);

extern void (*g_update_layers_previous)(id, SEL);
void update_layers(id self, SEL sel);

extern void (*g_close_button_action_previous)(id, SEL, id);
void close_button_action(id self, SEL sel, id sender);

extern void (*g_min_button_action_previous)(id, SEL, id);
void min_button_action(id self, SEL sel, id sender);

}  // namespace addon
