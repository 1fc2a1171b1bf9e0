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
// `enabled` (YES by default), `selected` and `highlighted` are plain state; touch
// tracking is added by the event layer. Main thread only.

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

using UIControlState = NSUInteger;
inline constexpr UIControlState UIControlStateNormal = 0;
inline constexpr UIControlState UIControlStateHighlighted = 1 << 0;
inline constexpr UIControlState UIControlStateDisabled = 1 << 1;
inline constexpr UIControlState UIControlStateSelected = 1 << 2;
