#pragma once

// The screen's windows: every live window (not owned, as on the platform) and the
// key window. Order: by level, then by when the window was last shown.
// Main thread only.

#include <vector>

#include "objc/objc.h"

namespace uikit_impl {

void window_created(id window);
void window_destroyed(id window);
// A hidden window was shown: it goes above the others of its level.
void window_shown(id window);

// Back to front.
std::vector<id> all_windows_in_order();
std::vector<id> visible_windows_in_order();

id key_window();
// Sends resignKeyWindow to the previous key window and becomeKeyWindow to the new one.
void make_key_window(id window);

}  // namespace uikit_impl
