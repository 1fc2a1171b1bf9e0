#pragma once

// UILabel: a view that shows one text. `text` is copied (nil reads as nil),
// `textColor` defaults to black, `font` to the system font of size 17,
// `textAlignment` to natural (4), `numberOfLines` to 1. A label takes no touches by
// default (`userInteractionEnabled` NO). Main thread only.

#include "UIKit/UIView.h"

struct UILabel : UIView {};

using NSTextAlignment = NSInteger;
inline constexpr NSTextAlignment NSTextAlignmentLeft = 0;
inline constexpr NSTextAlignment NSTextAlignmentCenter = 1;
inline constexpr NSTextAlignment NSTextAlignmentRight = 2;
inline constexpr NSTextAlignment NSTextAlignmentJustified = 3;
inline constexpr NSTextAlignment NSTextAlignmentNatural = 4;
