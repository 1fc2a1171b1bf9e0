#pragma once

// UIWindow: the root of a view tree shown on the screen. Its frame is in screen
// coordinates and it has no superview. Windows start hidden; the screen shows its
// visible windows ordered by `windowLevel` (a double), and within one level the
// window shown later lies above. The window list does not own windows, as on the
// platform: whoever creates a window keeps it alive.
//
// `makeKeyAndVisible` makes the window key and shows it, and brings it in front of
// the others of its level when it was visible already; `makeKeyWindow` makes it
// the key window (the previous key window is sent `resignKeyWindow`, the new one
// `becomeKeyWindow`). The key window stays key while hidden until another window is
// made key or it is freed.
//
// `rootViewController` is held strongly. Setting it takes the previous controller's
// view out of the window; the new controller's `view` (loaded on demand) is placed
// to fill the window's bounds, with a flexible width and height mask, at once when
// the window is visible and otherwise when it is shown. A view given to the root
// controller later (`setView:`) takes the place of the one placed. A window's
// `nextResponder` is the shared application.
//
// Main thread only.

#include "UIKit/UIView.h"

struct UIWindow : UIView {};

using UIWindowLevel = CGFloat;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0.0;
inline constexpr UIWindowLevel UIWindowLevelStatusBar = 1000.0;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000.0;
