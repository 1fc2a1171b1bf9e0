#pragma once

// UIControl: a view that sends action messages to targets for control events.
// `addTarget:action:forControlEvents:` records (target, action) for an event mask;
// the target is not retained, as on the platform, and a pair added twice for the
// same events is kept once. `sendActionsForControlEvents:` sends, for every entry
// whose mask meets the given events and in the order they were added,
// `sendAction:to:forEvent:` to the control, whose base sends the action to the
// target with the control as sender (an action without arguments, `v@:`, and one
// that also takes the event, `v@:@@`, are sent in their own form). A nil target is
// skipped: there is no responder chain walk here.
//
// `enabled` (YES by default), `selected` and `highlighted` are plain state.
//
// Touch tracking. A control follows the touch that began in it (delivered to it or
// passed up to it by a subview): touch-down, and touch-down-repeat as well when the
// touch's `tapCount` is above 1; on each move touch-drag-inside or
// touch-drag-outside, preceded by touch-drag-enter or touch-drag-exit when the
// finger crossed the boundary; on the lift touch-up-inside or touch-up-outside; and
// touch-cancel when the touch is cancelled (for instance by a gesture recogniser
// that took it). "Inside" is the control's bounds grown by
// UIControlTouchInsideMargin (70) points on every side, so a finger that slides a
// little off the control still lifts inside it. While tracking, `tracking` is YES,
// `touchInside` tells whether the finger is inside and `highlighted` follows it.
// The steps are messages a subclass may change: `beginTrackingWithTouch:withEvent:`
// (answering NO declines the touch), `continueTrackingWithTouch:withEvent:`
// (answering NO stops following it, with no further events),
// `endTrackingWithTouch:withEvent:` and `cancelTrackingWithEvent:`. The actions
// are sent with `sendAction:to:forEvent:` carrying the touch event. A touch that
// begins while another is followed replaces it. A disabled control follows no
// touch: it passes its touches on to its next responder, and its superviews' tap
// recognisers may take them. Main thread only.

#include "UIKit/UIView.h"

struct UIControl : UIView {};

using UIControlEvents = NSUInteger;
inline constexpr UIControlEvents UIControlEventTouchDown = 1 << 0;
inline constexpr UIControlEvents UIControlEventTouchDownRepeat = 1 << 1;
inline constexpr UIControlEvents UIControlEventTouchDragInside = 1 << 2;
inline constexpr UIControlEvents UIControlEventTouchDragOutside = 1 << 3;
inline constexpr UIControlEvents UIControlEventTouchDragEnter = 1 << 4;
inline constexpr UIControlEvents UIControlEventTouchDragExit = 1 << 5;
inline constexpr UIControlEvents UIControlEventTouchUpInside = 1 << 6;
inline constexpr UIControlEvents UIControlEventTouchUpOutside = 1 << 7;
inline constexpr UIControlEvents UIControlEventTouchCancel = 1 << 8;
inline constexpr UIControlEvents UIControlEventValueChanged = 1 << 12;
inline constexpr UIControlEvents UIControlEventPrimaryActionTriggered = 1 << 13;
inline constexpr UIControlEvents UIControlEventAllTouchEvents = 0x00000FFF;
inline constexpr UIControlEvents UIControlEventAllEvents = 0xFFFFFFFF;

// Points beyond the bounds that still count as inside for a followed touch.
inline constexpr CGFloat UIControlTouchInsideMargin = 70.0;

using UIControlState = NSUInteger;
inline constexpr UIControlState UIControlStateNormal = 0;
inline constexpr UIControlState UIControlStateHighlighted = 1 << 0;
inline constexpr UIControlState UIControlStateDisabled = 1 << 1;
inline constexpr UIControlState UIControlStateSelected = 1 << 2;
