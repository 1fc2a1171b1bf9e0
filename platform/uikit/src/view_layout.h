#pragma once

// Autoresizing and the layout cycle. Main thread only.

#include "CoreGraphics/CoreGraphics.h"
#include "objc/objc.h"

namespace uikit_impl {

// The receiver's bounds size changed from `old_size`: each subview that translates
// its mask follows it.
void resize_subviews(id view, CGSize old_size);

// Lays out the marked views of every visible window, parents first, until none is
// marked (a few rounds at most, for views that layout marks again).
void run_layout_pass();
// Lays out the marked views of one subtree, parents first.
void layout_subtree(id view);
// Something new may need layout (a window was shown).
void note_layout_needed();
// `view` joined a new superview: if anything in it needs layout, the new ancestors
// lead the layout pass to it.
void note_subview_added(id view);

// Installs the turn observer: an autorelease pool around each main-queue turn and
// the layout pass at its end.
void install_turn_observer();

}  // namespace uikit_impl
