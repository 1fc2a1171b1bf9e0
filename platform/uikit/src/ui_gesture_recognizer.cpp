// UIGestureRecognizer: targets, settings and the subclass interface. State changes
// go through the arbiter; the built-in subclasses run their state machines behind
// the touch messages.

#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UITouch.h"

#include <algorithm>
#include <cmath>

#include "dispatch/dispatch.h"
#include "gesture_arbiter.h"
#include "gesture_state.h"
#include "touch_delivery.h"
#include "touch_state.h"
#include "view_geometry.h"
#include "view_hierarchy.h"

namespace uikit_impl {

// Registers the UIGestureRecognizer base class: its target list, settings, location queries and
// the empty hooks that subclasses override. State changes, disabling and leaving a view in
// mid-gesture are handed to the arbiter, and after a state change or a disabling the delivery code
// is asked to settle. Timers and locations have C++ entry points here, and all methods share one
// state block per recogniser.
objc::IvarBlock<GestureState> g_gesture_storage;

// Runs a callback on the main queue after a delay. Each start takes a new generation number, so
// starting again replaces the pending timer and at most one can still fire.
void start_gesture_timer(id recognizer, double seconds, void (*fire)(id recognizer)) {
    GestureState& state = gesture_state(recognizer);
    const std::uint64_t generation = ++state.timer_generation;
    // A negative delay counts as zero. Seconds become whole nanoseconds: 0.35 gives 350000000.
    const auto delay = static_cast<std::int64_t>(std::llround(std::max(seconds, 0.0) * 1e9));
    // The block holds the recogniser weakly, so a pending timer does not keep it alive.
    WeakRef<objc_object> weak(recognizer);
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, delay), dispatch_get_main_queue(), [weak, generation, fire] {
        Ref<> held = weak.get();
        // If a timer started as generation 1 and a cancel raised the number to 2, the block still
        // carries 1 and stops here.
        if (!held || gesture_state(held).timer_generation != generation) return;
        // The strong reference keeps the recogniser alive through the callback, which runs as a
        // touch delivery of its own.
        touch_delivery::run_delivery([held, fire] { fire(held); });
    });
}

// The queued block is not withdrawn. It still runs at its time, finds another number and does
// nothing.
void cancel_gesture_timer(id recognizer) { ++gesture_state(recognizer).timer_generation; }

namespace {

// The view whose coordinates a location is given in: the one asked for, or the
// window of the recogniser's view (its topmost ancestor outside a window).
id coordinate_view(id recognizer, id view) {
    if (view) return view;
    id own = gesture_state(recognizer).view.get();
    // With no view asked for and none attached there is nothing to convert to, and both callers
    // then return the point unchanged.
    if (!own) return nil;
    id window = window_of(own);
    return window ? window : root_of(own);
}

}  // namespace

// Converts from the screen, which nil stands for in the conversion, to the chosen view.
CGPoint gesture_location_in(id recognizer, CGPoint screen_point, id view) {
    id target = coordinate_view(recognizer, view);
    return target ? convert_point(screen_point, nil, target) : screen_point;
}

// The inverse of the conversion above. It picks its view by the same rule, so a point taken out
// and put back with the same view argument refers to the same place.
CGPoint gesture_point_to_screen(id recognizer, CGPoint point, id view) {
    id target = coordinate_view(recognizer, view);
    return target ? convert_point(point, target, nil) : point;
}

namespace {

void add_target(id self, SEL, id target, SEL action) {
    if (!target || !action) return;
    auto& targets = gesture_state(self).targets;
    for (const GestureTarget& entry : targets)
        if (entry.target == target && entry.action == action) return;
    targets.push_back(GestureTarget{target, action});
}

// Sends init to the superclass, not to self. The plain init below leads here, so sending it to
// self would loop.
id init_with_target(id self, SEL, id target, SEL action) {
    self = objc::send_super<id>(classes().gesture_recognizer, self, "init"_sel);
    // A nil target or action is ignored there, so making a recogniser without a pair leaves the
    // list empty.
    if (self) add_target(self, nullptr, target, action);
    return self;
}

// Goes through the message so that a subclass overriding initWithTarget:action: is also set up by
// a plain init.
id init(id self, SEL) { return objc::send<id>(self, "initWithTarget:action:"_sel, nil, static_cast<SEL>(nullptr)); }

// Nil matches every target or every action.
void remove_target(id self, SEL, id target, SEL action) {
    auto& targets = gesture_state(self).targets;
    targets.erase(std::remove_if(targets.begin(), targets.end(),
                                 [&](const GestureTarget& e) {
                                     return (!target || e.target == target) && (!action || e.action == action);
                                 }),
                  targets.end());
}

long state(id self, SEL) { return gesture_state(self).state; }
// The field is not written here: the arbiter makes the change, and settling is requested only
// after it.
void set_state(id self, SEL, long value) {
    gestures::change_state(self, value);
    touch_delivery::settle_soon();
}

id view(id self, SEL) { return gesture_state(self).view.get(); }
// Sent by UIView when the recogniser is attached or removed.
void set_view(id self, SEL, id view) {
    GestureState& state = gesture_state(self);
    // Setting the same view again must not disturb a gesture in progress.
    if (state.view.get() == view) return;
    // The arbiter drops the gesture while the old view is still recorded, so this must come before
    // the assignment.
    if (state.involved) gestures::drop_gesture(self);
    state.view = view;
}

BOOL is_enabled(id self, SEL) { return gesture_state(self).enabled; }
void set_enabled(id self, SEL, BOOL value) {
    GestureState& state = gesture_state(self);
    // Repeating the current value does nothing, so the arbiter is told only of a real change.
    if (state.enabled == value) return;
    // The flag is already off when the arbiter runs, so code it reaches sees the recogniser as
    // disabled.
    state.enabled = value;
    if (!value) {
        gestures::disable(self);
        touch_delivery::settle_soon();
    }
}

BOOL cancels_touches(id self, SEL) { return gesture_state(self).cancels_touches_in_view; }
void set_cancels_touches(id self, SEL, BOOL value) { gesture_state(self).cancels_touches_in_view = value; }
BOOL delays_began(id self, SEL) { return gesture_state(self).delays_touches_began; }
void set_delays_began(id self, SEL, BOOL value) { gesture_state(self).delays_touches_began = value; }
BOOL delays_ended(id self, SEL) { return gesture_state(self).delays_touches_ended; }
void set_delays_ended(id self, SEL, BOOL value) { gesture_state(self).delays_touches_ended = value; }

id delegate(id self, SEL) { return gesture_state(self).delegate.get(); }
void set_delegate(id self, SEL, id value) { gesture_state(self).delegate = value; }

// The touches of the gesture that are still down.
unsigned long number_of_touches(id self, SEL) {
    unsigned long down = 0;
    for (const Ref<>& touch : gesture_state(self).touches) {
        const long phase = touch_state(touch).phase;
        // The list can still hold touches that have ended or been cancelled, so its size alone
        // would count too many.
        if (phase != UITouchPhaseEnded && phase != UITouchPhaseCancelled) ++down;
    }
    return down;
}

CGPoint location_in_view(id self, SEL, id view) {
    const GestureState& state = gesture_state(self);
    // Before a location is known the answer is the zero point itself, not a converted one.
    if (!state.has_location) return CGPointZero;
    return gesture_location_in(self, state.location, view);
}

CGPoint location_of_touch(id self, SEL, unsigned long index, id view) {
    // Index 0 is the only one accepted, because the state holds a single location.
    if (index != 0)
        platform::fatal("UIKit", std::string("-[") + class_getName(object_getClass(self)) +
                                     " locationOfTouch:inView:] index " + std::to_string(index) +
                                     " beyond the one touch");
    // Answers the gesture's own location, without looking into the touch list.
    return location_in_view(self, nullptr, view);
}

void require_to_fail(id self, SEL, id other) {
    // Nil, the recogniser itself and objects of other kinds are ignored. Waiting for itself to
    // fail could never end well for a recogniser.
    if (!other || other == self || !is_gesture_recognizer(other)) return;
    auto& required = gesture_state(self).required_to_fail;
    // The references are weak, so two recognisers that name each other do not keep each other
    // alive. An entry whose recogniser is gone stays in the list, and readers must expect nil from
    // it.
    for (const WeakRef<objc_object>& existing : required)
        if (existing.get() == other) return;
    required.emplace_back(other);
}

// The default answer for both directions, preventing and being prevented. Subclasses override
// either message to refuse.
BOOL can_prevent(id, SEL, id) { return YES; }

// Empty, so that the message can be sent to any recogniser and a subclass may call super.
void reset(id, SEL) {}
void touches_hook(id, SEL, id, id) {}

}  // namespace

void register_gesture_recognizer() {
    Class cls = objc_allocateClassPair(classes().ns_object, "UIGestureRecognizer", 0);
    g_gesture_storage.add_to(cls);
    objc::add_method(cls, "initWithTarget:action:"_sel, &init_with_target);
    objc::add_method(cls, "init"_sel, &init);
    objc::add_method(cls, "addTarget:action:"_sel, &add_target);
    objc::add_method(cls, "removeTarget:action:"_sel, &remove_target);
    objc::add_method(cls, "state"_sel, &state);
    objc::add_method(cls, "setState:"_sel, &set_state);
    objc::add_method(cls, "view"_sel, &view);
    objc::add_method(cls, "_setView:"_sel, &set_view);
    objc::add_method(cls, "isEnabled"_sel, &is_enabled);
    objc::add_method(cls, "setEnabled:"_sel, &set_enabled);
    objc::add_method(cls, "cancelsTouchesInView"_sel, &cancels_touches);
    objc::add_method(cls, "setCancelsTouchesInView:"_sel, &set_cancels_touches);
    objc::add_method(cls, "delaysTouchesBegan"_sel, &delays_began);
    objc::add_method(cls, "setDelaysTouchesBegan:"_sel, &set_delays_began);
    objc::add_method(cls, "delaysTouchesEnded"_sel, &delays_ended);
    objc::add_method(cls, "setDelaysTouchesEnded:"_sel, &set_delays_ended);
    objc::add_method(cls, "delegate"_sel, &delegate);
    objc::add_method(cls, "setDelegate:"_sel, &set_delegate);
    objc::add_method(cls, "numberOfTouches"_sel, &number_of_touches);
    objc::add_method(cls, "locationInView:"_sel, &location_in_view);
    objc::add_method(cls, "locationOfTouch:inView:"_sel, &location_of_touch);
    objc::add_method(cls, "requireGestureRecognizerToFail:"_sel, &require_to_fail);
    objc::add_method(cls, "canPreventGestureRecognizer:"_sel, &can_prevent);
    objc::add_method(cls, "canBePreventedByGestureRecognizer:"_sel, &can_prevent);
    objc::add_method(cls, "reset"_sel, &reset);
    objc::add_method(cls, "touchesBegan:withEvent:"_sel, &touches_hook);
    objc::add_method(cls, "touchesMoved:withEvent:"_sel, &touches_hook);
    objc::add_method(cls, "touchesEnded:withEvent:"_sel, &touches_hook);
    objc::add_method(cls, "touchesCancelled:withEvent:"_sel, &touches_hook);
    objc_registerClassPair(cls);
    classes().gesture_recognizer = cls;
}

}  // namespace uikit_impl
