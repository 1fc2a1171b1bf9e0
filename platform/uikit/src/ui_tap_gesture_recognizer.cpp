// UITapGestureRecognizer: taps counted behind the touch messages, with a timer for
// a press held too long and one for a next tap that comes too late.

#include "UIKit/UITapGestureRecognizer.h"

#include <cmath>

#include "gesture_state.h"
#include "touch_state.h"

namespace uikit_impl {

namespace {

// Counts taps of one finger and ends the gesture when the required number is reached. Each touch
// down starts a timer that fails a press held too long; each lift stops it and either recognises
// the gesture or starts a timer for the next tap. finger_down tells the two timer callbacks which
// phase they have fired in, and moving too far fails the attempt. reset makes the count start
// again.
struct TapState {
    unsigned long taps_required = 1;
    unsigned long touches_required = 1;
    unsigned long taps_done = 0;
    // Set by the first tap only. Later taps are measured from here, so a row of them cannot wander
    // off in small steps; down, in contrast, follows each touch.
    CGPoint first_down{0, 0};  // screen coordinates
    CGPoint down{0, 0};
    bool finger_down = false;
};
objc::IvarBlock<TapState> g_tap_storage;

double distance(CGPoint a, CGPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool possible(id self) { return gesture_state(self).state == UIGestureRecognizerStatePossible; }
void fail(id self) { objc::send(self, "setState:"_sel, UIGestureRecognizerStateFailed); }

CGPoint location_of(id touches) { return touch_state(objc::send<id>(touches, "anyObject"_sel)).location; }

// Acts only with the finger down, so it has no effect once the tap has been lifted.
void held_too_long(id self) {
    if (possible(self) && g_tap_storage(self).finger_down) fail(self);
}

// Acts only with the finger up: a next tap that has already landed is in time.
void next_tap_too_late(id self) {
    if (possible(self) && !g_tap_storage(self).finger_down) fail(self);
}

void touches_began(id self, SEL, id touches, id) {
    if (!possible(self)) return;
    TapState& tap = g_tap_storage(self);
    const CGPoint at = location_of(touches);
    // With zero taps required the first lift would already satisfy the count, so such a recogniser
    // fails here instead.
    if (tap.touches_required != 1 || tap.taps_required == 0) return fail(self);
    if (tap.taps_done > 0 && distance(at, tap.first_down) > UITouchMultiTapDistance) return fail(self);
    if (tap.taps_done == 0) tap.first_down = at;
    tap.down = at;
    // Set before the timer starts, because held_too_long does nothing without it.
    tap.finger_down = true;
    start_gesture_timer(self, UITapMaximumPressDuration, &held_too_long);
}

void touches_moved(id self, SEL, id touches, id) {
    // Measured from this touch's own down, not from the first tap's.
    if (possible(self) && distance(location_of(touches), g_tap_storage(self).down) > UITapAllowableMovement) fail(self);
}

void touches_ended(id self, SEL, id touches, id) {
    if (!possible(self)) return;
    TapState& tap = g_tap_storage(self);
    tap.finger_down = false;
    cancel_gesture_timer(self);
    // Tested again on lifting, since the finger may come up at a place that no move reported.
    if (distance(location_of(touches), tap.down) > UITapAllowableMovement) return fail(self);
    // The count rises before the comparison: with 2 required, the first lift gives 1 and waits,
    // and the second gives 2 and ends the gesture.
    if (++tap.taps_done >= tap.taps_required) {
        objc::send(self, "setState:"_sel, UIGestureRecognizerStateEnded);
        return;
    }
    start_gesture_timer(self, UITapMaximumIntervalBetweenTaps, &next_tap_too_late);
}

void touches_cancelled(id self, SEL, id, id) { fail(self); }

// first_down can stay as it is: with taps_done at 0 the next touch down overwrites it without
// comparing against it.
void reset(id self, SEL) {
    TapState& tap = g_tap_storage(self);
    tap.taps_done = 0;
    tap.finger_down = false;
}

unsigned long taps_required(id self, SEL) { return g_tap_storage(self).taps_required; }
void set_taps_required(id self, SEL, unsigned long value) { g_tap_storage(self).taps_required = value; }
unsigned long touches_required(id self, SEL) { return g_tap_storage(self).touches_required; }
void set_touches_required(id self, SEL, unsigned long value) { g_tap_storage(self).touches_required = value; }

// A recognised tap reports its finger, though it has lifted.
unsigned long number_of_touches(id self, SEL sel) {
    if (gesture_state(self).state == UIGestureRecognizerStateEnded) return g_tap_storage(self).touches_required;
    return objc::send_super<unsigned long>(classes().tap_gesture_recognizer, self, sel);
}

}  // namespace

void register_tap_gesture_recognizer() {
    Class cls = objc_allocateClassPair(classes().gesture_recognizer, "UITapGestureRecognizer", 0);
    // Has to come before the class is registered, when instance variables can still be added.
    g_tap_storage.add_to(cls);
    objc::add_method(cls, "touchesBegan:withEvent:"_sel, &touches_began);
    objc::add_method(cls, "touchesMoved:withEvent:"_sel, &touches_moved);
    objc::add_method(cls, "touchesEnded:withEvent:"_sel, &touches_ended);
    objc::add_method(cls, "touchesCancelled:withEvent:"_sel, &touches_cancelled);
    objc::add_method(cls, "reset"_sel, &reset);
    objc::add_method(cls, "numberOfTapsRequired"_sel, &taps_required);
    objc::add_method(cls, "setNumberOfTapsRequired:"_sel, &set_taps_required);
    objc::add_method(cls, "numberOfTouchesRequired"_sel, &touches_required);
    objc::add_method(cls, "setNumberOfTouchesRequired:"_sel, &set_touches_required);
    objc::add_method(cls, "numberOfTouches"_sel, &number_of_touches);
    objc_registerClassPair(cls);
    classes().tap_gesture_recognizer = cls;
}

}  // namespace uikit_impl
