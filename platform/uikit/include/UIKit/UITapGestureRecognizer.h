#pragma once

// UITapGestureRecognizer: a discrete recogniser of one or more quick taps.
// `numberOfTapsRequired` (NSUInteger, 1 by default) taps of `numberOfTouchesRequired`
// fingers (1; this screen has one finger, so any other number never recognises).
// Each tap must lift less than UITapMaximumPressDuration after going down and move
// no more than UITapAllowableMovement points from where it went down; each following
// tap must go down less than UITapMaximumIntervalBetweenTaps after the previous tap
// lifted and within UITouchMultiTapDistance points of where the first tap went down. Breaking
// any of these fails the recogniser (at once, or when the time runs out, on a timer
// of the main queue). It is recognised when the last tap lifts; `locationInView:`
// then answers where that tap lifted. Main thread only.

#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UITouch.h"

struct UITapGestureRecognizer : UIGestureRecognizer {};

inline constexpr double UITapMaximumPressDuration = 0.5;
inline constexpr CGFloat UITapAllowableMovement = 10.0;
inline constexpr double UITapMaximumIntervalBetweenTaps = UITouchMultiTapInterval;
