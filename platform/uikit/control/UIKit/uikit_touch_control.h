#pragma once

// Host control of touch input: the simulated device, the simulator and tests put a
// finger on the screen through this header; product code never does (it is not on
// the product's include path). One finger.
//
// Each call is one main-queue turn (dispatch_control::run_as_turn), so layout and
// the autorelease pool drain happen at its end; made inside a turn, it is part of
// that turn. Times come from the main queue's clock (dispatch_control::now());
// timed gestures (a long press, a tap that waits for its next tap) advance on that
// clock's timers, so hosts and tests drive them with dispatch_control::advance.
//
// `touch_down` finds the view with uikit_control::touch_target (the topmost window
// whose hit test answers a view) and answers it, or nil when no window takes the
// touch (the finger is then down on nothing: its moves and lift reach no one). The
// touch stays with that view until it ends, wherever the finger goes. Delivery goes
// to the gesture recognisers first (UIGestureRecognizer.h), then to the view's
// responder methods (UIResponder.h).
//
// Misuse: `touch_down` while the finger is already down, or any of these calls made
// from inside a touch delivery (a handler or action that is running), is a
// programmer error and stops the process. `touch_move`, `touch_up` and
// `touch_cancel` with no finger down do nothing.
//
// Thread rule: main thread only.

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/UIView.h"
#include "platform/export.h"

namespace uikit_control {

// The finger goes down at a point of the screen; answers the view that takes it.
PLATFORM_API UIView* touch_down(CGPoint screen_point);
// The finger moves to a point of the screen.
PLATFORM_API void touch_move(CGPoint screen_point);
// The finger lifts where it last was.
PLATFORM_API void touch_up();
// The system takes the touch away (touchesCancelled to recognisers and view).
PLATFORM_API void touch_cancel();
// Whether the finger is down.
PLATFORM_API bool touch_is_down();

}  // namespace uikit_control
