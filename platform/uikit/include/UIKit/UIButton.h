#pragma once

// UIButton: a control made by `buttonWithType:` (an autoreleased button with a zero
// frame). Type 0 (custom) has no title and no image. Titles are kept per control
// state (`setTitle:forState:` copies, `titleForState:` falls back to the normal
// state's title). Main thread only.

#include "UIKit/UIControl.h"

struct UIButton : UIControl {};

using UIButtonType = NSInteger;
inline constexpr UIButtonType UIButtonTypeCustom = 0;
inline constexpr UIButtonType UIButtonTypeSystem = 1;
