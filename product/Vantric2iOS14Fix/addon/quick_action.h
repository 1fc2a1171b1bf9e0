#pragma once

// The home-screen quick action: every app icon's menu gets an entry titled
// "Vantric2" that launches the app suspended, waits for its scene (polling every
// 0.3 s on the main queue, with no limit) and opens it in a floating window. Only
// the latest request is served: choosing the entry again replaces the wait.
// Main thread only.

#include "objc/objc.h"

namespace addon {

extern id (*g_shortcut_items_previous)(id, SEL);
id shortcut_items(id self, SEL sel);

extern void (*g_activate_shortcut_previous)(id, SEL, id, id, id);
void activate_shortcut(id self, SEL sel, id item, id bundle_identifier, id icon_view);

}  // namespace addon
