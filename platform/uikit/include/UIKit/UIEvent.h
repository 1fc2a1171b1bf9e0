#pragma once

// UIEvent: a touch event. One event object carries the touches of the screen: the
// host's touch input delivers the same event with every touch message, its
// `timestamp` (seconds on the main queue's clock) set to the time of the latest
// delivery. `type` is 0 (touches). `allTouches` answers an NSSet of
// the touches on the screen (the finger that is down, or the one just lifted while
// its end is delivered); `touchesForView:`, `touchesForWindow:` and
// `touchesForGestureRecognizer:` answer the ones delivered to that view, in that
// window, or received by that recogniser (an empty set when none; nil for nil).
// Events made with alloc/init carry no touches. Every operation that takes an event
// accepts nil.
//
// The sets are instances of NSSet answering `count`, `anyObject`, `allObjects`,
// `containsObject:`, `member:` and `copy`; UIKit registers that minimal class
// itself when Foundation has none.

#include "UIKit/UIKitDefines.h"

struct UIEvent : NSObject {};

using UIEventType = NSInteger;
inline constexpr UIEventType UIEventTypeTouches = 0;
