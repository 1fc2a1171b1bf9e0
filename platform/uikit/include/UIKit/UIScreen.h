#pragma once

// UIScreen: `mainScreen` is the device's screen. `bounds` is (0, 0, width, height)
// in points, 390 × 844 unless the host sets another size; `scale`
// is the pixels per point, 3.0 unless set. Main thread only.

#include "UIKit/UIKitDefines.h"

struct UIScreen : NSObject {};
