#pragma once

// UILongPressGestureRecognizer: a continuous recogniser of a finger held still.
// It begins when the finger has been down for `minimumPressDuration` (0.5 s) without
// moving more than `allowableMovement` (10 points) from where it went down; the
// moment comes from a timer of the main queue, so it begins without any touch
// event (a duration of 0 or less begins at touch-down). Once begun, every move
// (of any distance) sends changed, and the lift ends it; a cancelled touch cancels
// it. It fails when the finger moves too far or lifts before it began.
// `numberOfTouchesRequired` is 1; with any other number it never begins.
// `numberOfTapsRequired` (0 by default) taps come first, each down and up within
// UITapMaximumPressDuration and the next within UITapMaximumIntervalBetweenTaps and
// UITouchMultiTapDistance of the last, as a tap recogniser counts them; the press is
// the touch after them.
// Main thread only.

#include "UIKit/UIGestureRecognizer.h"

struct UILongPressGestureRecognizer : UIGestureRecognizer {};
