#pragma once

// The command animation shared by the window commands and the stretch-handle fit:
// a UIKit block animation of 0.2 s (the single-precision constant, widened), no
// delay, no options. The changes are made at once when it starts; the completion
// runs when it ends, finished or not, and ends with the window's layoutSubviews.
// The blocks hold the window, so it lives until the completion has run.

#include "objc/block.h"
#include "objc/objc.h"

namespace window {

inline constexpr double command_animation_duration = double(0.2f);

// `before_layout` runs in the completion, before layoutSubviews.
void run_command_animation(id window, Block<void()> changes, Block<void()> before_layout = {});

}  // namespace window
