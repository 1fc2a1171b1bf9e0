#pragma once

// UITouch: one finger on the screen, from the moment it goes down until it lifts or
// is cancelled. The same object stands for the finger through the whole sequence;
// its `phase`, location and `timestamp` (seconds on the main queue's clock) change
// as the finger moves.
//
// `view` is the view the touch was delivered to when it began (the hit view) and
// `window` that view's window; both are held by the touch and stay for the whole
// sequence, even when the view moves or leaves its window. `locationInView:` and
// `previousLocationInView:` convert the finger's screen position into the given
// view's coordinates with the view's geometry as it is when asked (transforms
// included); nil names the touch's window. `tapCount` counts quick taps at one
// spot: a touch that goes down less than UITouchMultiTapInterval after the previous
// touch ended (not cancelled) and within UITouchMultiTapDistance points of where
// that touch went down counts one more than it, otherwise it counts 1. `gestureRecognizers` lists
// the recognisers that receive the touch. Main thread only.

#include "UIKit/UIKitDefines.h"

struct UITouch : NSObject {};

using UITouchPhase = NSInteger;
inline constexpr UITouchPhase UITouchPhaseBegan = 0;
inline constexpr UITouchPhase UITouchPhaseMoved = 1;
inline constexpr UITouchPhase UITouchPhaseStationary = 2;
inline constexpr UITouchPhase UITouchPhaseEnded = 3;
inline constexpr UITouchPhase UITouchPhaseCancelled = 4;

// Seconds between a touch's end and the next touch's start for them to count as
// one multi-tap (the same figure a tap recogniser allows between its taps).
inline constexpr double UITouchMultiTapInterval = 0.3;
// Points between the places two touches went down for them to count as one multi-tap.
inline constexpr CGFloat UITouchMultiTapDistance = 45.0;
