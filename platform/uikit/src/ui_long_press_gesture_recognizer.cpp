// UILongPressGestureRecognizer: a timer on the main queue begins the press once the
// finger has been held long enough without moving too far, after the taps required
// (none by default), which are timed as a tap recogniser's are.

#include "UIKit/UILongPressGestureRecognizer.h"
#include "UIKit/UITapGestureRecognizer.h"

#include <cmath>

#include "gesture_state.h"
#include "touch_state.h"

namespace uikit_impl {

namespace {

// Turns one finger's touches into a press that begins, changes and ends. A touch down records the
// place and starts a timer: while a preliminary tap is still owed, its expiry fails the gesture;
// for the press itself, its expiry begins it. Each lift that completes a preliminary tap starts
// another timer, for the next touch. The timer callbacks look at the state and finger_down again
// before acting, so one that fires late does no harm to a later stage. Between attempts reset
// clears the progress and leaves the settings.
struct LongPressState {
    double minimum_duration = 0.5;
    double allowable_movement = 10;
    unsigned long touches_required = 1;
    // With 0 the first touch is already the press. With 2 the first two touches must be taps, and
    // the third is the one held.
    unsigned long taps_required = 0;
    unsigned long taps_done = 0;
    // Overwritten by each accepted touch, so a following touch is measured from the one before it,
    // not from the first.
    CGPoint down{0, 0};  // screen coordinates
    bool finger_down = false;
};
objc::IvarBlock<LongPressState> g_press_storage;

long state_of(id self) { return gesture_state(self).state; }
bool active(id self) {
    return state_of(self) == UIGestureRecognizerStateBegan || state_of(self) == UIGestureRecognizerStateChanged;
}
// Sent as a message, so the change runs through the object's setState: instead of writing the
// state field directly.
void set(id self, long state) { objc::send(self, "setState:"_sel, state); }

CGPoint location_of(id touches) { return touch_state(objc::send<id>(touches, "anyObject"_sel)).location; }

// True while a touch counts as a preliminary tap. The lift tests this before it raises taps_done,
// so touch down and lift agree about the same touch as long as the required count is not changed
// between them.
bool tapping(id self) {
    const LongPressState& press = g_press_storage(self);
    return press.taps_done < press.taps_required;
}

// Timer callback for a preliminary tap: a finger still down when it fires is holding, not tapping.
void held_too_long_for_a_tap(id self) {
    if (state_of(self) == UIGestureRecognizerStatePossible && g_press_storage(self).finger_down)
        set(self, UIGestureRecognizerStateFailed);
}

// Timer callback for the gap between touches. The finger test is the reverse of the one above: if
// the next finger has landed, the wait was met and nothing happens.
void next_touch_too_late(id self) {
    if (state_of(self) == UIGestureRecognizerStatePossible && !g_press_storage(self).finger_down)
        set(self, UIGestureRecognizerStateFailed);
}

void held_long_enough(id self) {
    if (state_of(self) == UIGestureRecognizerStatePossible && g_press_storage(self).finger_down)
        set(self, UIGestureRecognizerStateBegan);
}

void touches_began(id self, SEL, id touches, id) {
    if (state_of(self) != UIGestureRecognizerStatePossible) return;
    LongPressState& press = g_press_storage(self);
    if (press.touches_required != 1) return set(self, UIGestureRecognizerStateFailed);
    const CGPoint at = location_of(touches);
    // Before the first tap, down holds no place from this attempt, so the distance is tested only
    // once a tap is done.
    if (press.taps_done > 0 && std::hypot(at.x - press.down.x, at.y - press.down.y) > UITouchMultiTapDistance)
        return set(self, UIGestureRecognizerStateFailed);
    press.down = at;
    press.finger_down = true;
    // Taps are dealt with first, so minimum_duration applies only to the touch after the last
    // required tap.
    if (tapping(self)) return start_gesture_timer(self, UITapMaximumPressDuration, &held_too_long_for_a_tap);
    // With no time to wait, the press begins within the touch down itself and no timer is started.
    if (press.minimum_duration <= 0) return set(self, UIGestureRecognizerStateBegan);
    start_gesture_timer(self, press.minimum_duration, &held_long_enough);
}

void touches_moved(id self, SEL, id touches, id) {
    const LongPressState& press = g_press_storage(self);
    // Once the press has begun, every move is a change, however far it goes; allowable_movement
    // limits only the wait before that.
    if (active(self)) return set(self, UIGestureRecognizerStateChanged);
    if (state_of(self) != UIGestureRecognizerStatePossible) return;
    const CGPoint at = location_of(touches);
    // The limit itself is still allowed: with 10, a move of (6, 8) is exactly 10 away and passes,
    // while (7, 8) is about 10.6 away and fails.
    if (std::hypot(at.x - press.down.x, at.y - press.down.y) > press.allowable_movement)
        set(self, UIGestureRecognizerStateFailed);
}

void touches_ended(id self, SEL, id, id) {
    LongPressState& press = g_press_storage(self);
    // Cleared before anything else, so the two callbacks that need a finger down can no longer act
    // on this touch.
    press.finger_down = false;
    if (state_of(self) == UIGestureRecognizerStatePossible && tapping(self)) {
        // The hold timer of this tap must stop before the wait for the next touch is started.
        cancel_gesture_timer(self);
        ++press.taps_done;
        return start_gesture_timer(self, UITapMaximumIntervalBetweenTaps, &next_touch_too_late);
    }
    set(self, active(self) ? UIGestureRecognizerStateEnded : UIGestureRecognizerStateFailed);
}

void touches_cancelled(id self, SEL, id, id) {
    g_press_storage(self).finger_down = false;
    set(self, active(self) ? UIGestureRecognizerStateCancelled : UIGestureRecognizerStateFailed);
}

// taps_done has to return to 0, or the next attempt would take its first touch for the press and
// skip the required taps. The old down may stay, as the next touch replaces it before it is used.
void reset(id self, SEL) {
    g_press_storage(self).finger_down = false;
    g_press_storage(self).taps_done = 0;
}

double minimum_duration(id self, SEL) { return g_press_storage(self).minimum_duration; }
// Read at touch down, so a new value does not alter a timer that is already running.
void set_minimum_duration(id self, SEL, double value) { g_press_storage(self).minimum_duration = value; }
double allowable_movement(id self, SEL) { return g_press_storage(self).allowable_movement; }
void set_allowable_movement(id self, SEL, double value) { g_press_storage(self).allowable_movement = value; }
unsigned long touches_required(id self, SEL) { return g_press_storage(self).touches_required; }
void set_touches_required(id self, SEL, unsigned long value) { g_press_storage(self).touches_required = value; }
unsigned long taps_required(id self, SEL) { return g_press_storage(self).taps_required; }
void set_taps_required(id self, SEL, unsigned long value) { g_press_storage(self).taps_required = value; }

}  // namespace

void register_long_press_gesture_recognizer() {
    Class cls = objc_allocateClassPair(classes().gesture_recognizer, "UILongPressGestureRecognizer", 0);
    // The Objective-C runtime takes new instance variables only between allocating and registering
    // a class, so the storage must be added here.
    g_press_storage.add_to(cls);
    objc::add_method(cls, "touchesBegan:withEvent:"_sel, &touches_began);
    objc::add_method(cls, "touchesMoved:withEvent:"_sel, &touches_moved);
    objc::add_method(cls, "touchesEnded:withEvent:"_sel, &touches_ended);
    objc::add_method(cls, "touchesCancelled:withEvent:"_sel, &touches_cancelled);
    objc::add_method(cls, "reset"_sel, &reset);
    objc::add_method(cls, "minimumPressDuration"_sel, &minimum_duration);
    objc::add_method(cls, "setMinimumPressDuration:"_sel, &set_minimum_duration);
    objc::add_method(cls, "allowableMovement"_sel, &allowable_movement);
    objc::add_method(cls, "setAllowableMovement:"_sel, &set_allowable_movement);
    objc::add_method(cls, "numberOfTouchesRequired"_sel, &touches_required);
    objc::add_method(cls, "setNumberOfTouchesRequired:"_sel, &set_touches_required);
    objc::add_method(cls, "numberOfTapsRequired"_sel, &taps_required);
    objc::add_method(cls, "setNumberOfTapsRequired:"_sel, &set_taps_required);
    objc_registerClassPair(cls);
    classes().long_press_gesture_recognizer = cls;
}

}  // namespace uikit_impl
