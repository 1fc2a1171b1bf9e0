#pragma once

// UIGestureRecognizer: watches the touches of a view and its subviews and reports a
// gesture to targets by action messages. Main thread only.
//
// Making and attaching. `initWithTarget:action:` (either may be nil) and
// `addTarget:action:` record (target, action) pairs; targets are not retained, a
// pair is kept once, `removeTarget:action:` with nil for either removes every match.
// `addGestureRecognizer:` on a view attaches it (the view holds it; `view` answers
// that view, not owned, nil once the view is gone). A recogniser that leaves its
// view (removed, moved to another view, or its view freed) drops the gesture it was
// following at once, without action messages, and starts afresh. When its view
// leaves its window (the view or an ancestor removed, or moved to another window),
// a begun gesture is cancelled with one action, sent while the departing views are
// still alive, and a possible one fails; either way it hears nothing more of the
// touch, so a handler that closes its own window is not sent the rest of the drag.
//
// States (`state`, NSInteger): 0 possible, 1 began, 2 changed, 3 ended (= recognized),
// 4 cancelled, 5 failed. A discrete recogniser (tap) goes possible → recognized or
// failed; a continuous one (pan, long press) possible → began → changed… → ended or
// cancelled, or possible → failed. Every change into began, changed, ended or
// cancelled sends each action, in the order added, to its target with the
// recogniser as the argument (`v@:@`; an action method of type `v@:` is sent
// without it; a target that does not answer the action stops the process, as the
// platform raises). A recogniser in ended, cancelled or failed goes back to possible
// (and is sent `reset`) once the touches it received have all ended, after the
// event that finished it has been delivered; so a handler reads the final state,
// and a later turn reads possible again.
//
// Delivery. A touch that begins goes to the recognisers of the hit view, then of
// each ancestor up to the window, each view's in the order added; those that are
// enabled, in possible and allowed by their delegate
// (`gestureRecognizer:shouldReceiveTouch:`) receive it for its whole sequence,
// before the view does: `touchesBegan:withEvent:` and the other three touch
// messages are sent to them, and the built-in recognisers run their state machines
// behind those messages. Subclasses change state with `setState:`.
//
// Beginning. A recogniser that would begin (continuous) or be recognised (discrete)
// first asks its delegate (`gestureRecognizerShouldBegin:`) and its view
// (`gestureRecognizerShouldBegin:`, YES in UIView); a NO fails it. A one-tap,
// one-finger tap recogniser also fails when the touch began in an enabled UIButton,
// UISwitch, UIStepper, UISegmentedControl or UIPageControl that lies below its view:
// those controls keep their own single taps (other controls do not). It fails when
// another recogniser holding the same touch has already begun or been recognised,
// and it waits while a recogniser it must wait for (`requireGestureRecognizerToFail:`)
// holds touches and has not failed: it begins when that one fails, and fails when
// that one begins. Once it begins, every other recogniser holding the same touch
// that is still possible fails (exclusive recognition), unless either delegate
// answers YES to `gestureRecognizer:shouldRecognizeSimultaneouslyWithGestureRecognizer:`
// or `canPreventGestureRecognizer:` / `canBePreventedByGestureRecognizer:` (YES by
// default) say otherwise. Because deeper recognisers receive touches first, a
// recogniser on a subview wins over an equal one on a superview.
//
// The view's touches. With `cancelsTouchesInView` (YES), a recogniser that begins
// or is recognised cancels its touches in the view: the view is sent
// `touchesCancelled:withEvent:` (the touch reads phase cancelled meanwhile) and
// hears nothing more of them. With `delaysTouchesBegan` (NO), the view hears of a
// touch only once no recogniser with that setting that holds it is possible (and
// never, when one begins). With `delaysTouchesEnded` (YES), a touch's end reaches
// the view only once no recogniser with that setting that holds it is possible; if
// one is recognised meanwhile the view is sent touchesCancelled instead.
//
// Changing `enabled` to NO likewise cancels a gesture that has begun (an action with
// state cancelled) and fails one that is possible. `locationInView:` answers where the
// gesture is, in the given view's coordinates (nil names the window of the
// recogniser's view): the location of its latest touch, for taps that of the touch
// that completed it; (0, 0) before any touch. `numberOfTouches` counts the touches
// down, or 1 for a recognised tap; `locationOfTouch:inView:` answers the location
// for index 0 and stops the process for any other index.

#include "UIKit/UIKitDefines.h"

struct UIGestureRecognizer : NSObject {};

using UIGestureRecognizerState = NSInteger;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStatePossible = 0;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateBegan = 1;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateChanged = 2;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateEnded = 3;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateCancelled = 4;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateFailed = 5;
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateRecognized = UIGestureRecognizerStateEnded;
