#pragma once

// The view tree: subviews in drawing order, the superview link, and the window a
// view is in. Main thread only.

#include "objc/objc.h"

namespace uikit_impl {

// The nearest UIWindow among the view and its ancestors, or nil.
id window_of(id view);
// The topmost ancestor (the view itself when it has no superview).
id root_of(id view);
// Stops the animations of every view in the subtree (they left their window).
void cancel_animations_in_subtree(id view);

}  // namespace uikit_impl
