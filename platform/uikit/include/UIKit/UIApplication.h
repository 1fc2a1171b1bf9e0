#pragma once

// UIApplication: the first instance made becomes the shared application (as
// UIApplicationMain makes it) and lives for the process; `sharedApplication` is nil
// before. `statusBarOrientation` is set by the host (1, portrait, by default).
// `keyWindow` is the key window; `windows` lists every live window, visible or
// not, back to front (by level, then by when it was last shown). Main thread only.

#include "UIKit/UIResponder.h"

struct UIApplication : UIResponder {};

using UIInterfaceOrientation = NSInteger;
inline constexpr UIInterfaceOrientation UIInterfaceOrientationUnknown = 0;
inline constexpr UIInterfaceOrientation UIInterfaceOrientationPortrait = 1;
inline constexpr UIInterfaceOrientation UIInterfaceOrientationPortraitUpsideDown = 2;
inline constexpr UIInterfaceOrientation UIInterfaceOrientationLandscapeLeft = 4;
inline constexpr UIInterfaceOrientation UIInterfaceOrientationLandscapeRight = 3;
