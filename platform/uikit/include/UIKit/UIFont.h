#pragma once

// UIFont: the system font at a point size and a weight (-1.0 lightest … 1.0
// heaviest; regular 0, bold 0.4). `systemFontOfSize:` is the regular weight,
// `boldSystemFontOfSize:` the bold one. Immutable.

#include "UIKit/UIKitDefines.h"

struct UIFont : NSObject {};

using UIFontWeight = CGFloat;
inline constexpr UIFontWeight UIFontWeightUltraLight = -0.8;
inline constexpr UIFontWeight UIFontWeightThin = -0.6;
inline constexpr UIFontWeight UIFontWeightLight = -0.4;
inline constexpr UIFontWeight UIFontWeightRegular = 0.0;
inline constexpr UIFontWeight UIFontWeightMedium = 0.23;
inline constexpr UIFontWeight UIFontWeightSemibold = 0.3;
inline constexpr UIFontWeight UIFontWeightBold = 0.4;
inline constexpr UIFontWeight UIFontWeightHeavy = 0.56;
inline constexpr UIFontWeight UIFontWeightBlack = 0.62;
