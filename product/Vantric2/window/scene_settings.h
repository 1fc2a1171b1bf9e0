#pragma once

// What the window commands need of the scene settings beyond the window's own
// scene-settings messages. Main thread only.

#include "CoreGraphics/CoreGraphics.h"
#include "objc/objc.h"

namespace window {

// Hands the window's scene `frame` in the background: for the close of the scene's
// last window, right after it has sent the scene to the background. The scene may
// apply updates on its own schedule, so one handed earlier may not show in the
// settings yet; this one therefore says background too, or it would undo the sleep.
void give_back_scene_frame(id window, CGRect frame);

}  // namespace window
