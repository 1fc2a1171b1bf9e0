#pragma once

// Scene lookup and scene state on OS 15 and later, where the scene table lies in the
// scene manager's workspace and a scene's foreground state changes through a copy of
// its settings. Replaces three class methods of FWFlexHelper and adds an initialiser
// to _UISceneLayerHostContainerView. Main thread only.

#include "objc/objc.h"

namespace addon {

// Slots filled by the hooking platform; kept but never called.
extern id (*g_get_scene_previous)(id, SEL, id);
extern void (*g_wake_scene_previous)(id, SEL, id);
extern void (*g_sleep_scene_previous)(id, SEL, id);

id get_fb_scene(id self, SEL, id identifier);
void wake_up_scene(id self, SEL, id identifier);
void sleep_scene(id self, SEL, id identifier);
id container_init_with_scene(id self, SEL, id scene);

}  // namespace addon
