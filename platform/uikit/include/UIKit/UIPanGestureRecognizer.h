#pragma once

// UIPanGestureRecognizer: a continuous recogniser of a dragging finger. It begins
// on the first move that takes the finger at least UIPanHysteresis (10) points from
// where it went down (screen points), then sends changed on every move and ends on
// the lift; a cancelled touch cancels it; a lift before it began fails it.
// `minimumNumberOfTouches` (1) and `maximumNumberOfTouches` (NSUIntegerMax) bound
// the fingers; a range that leaves out one finger never begins.
//
// `translationInView:` answers the finger's movement since it went down (or since
// the last `setTranslation:inView:`), in the given view's coordinates (nil: the
// window of the recogniser's view); `setTranslation:inView:` makes the translation
// read the given value from now on. `velocityInView:` answers points per second in
// the given view's coordinates, over the moves of the last 0.1 s of clock time
// (zero when the clock did not move). Main thread only.

#include "UIKit/UIGestureRecognizer.h"

struct UIPanGestureRecognizer : UIGestureRecognizer {};

inline constexpr CGFloat UIPanHysteresis = 10.0;
