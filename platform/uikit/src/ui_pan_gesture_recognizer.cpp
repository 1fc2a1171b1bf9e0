// UIPanGestureRecognizer: begins past the hysteresis, then follows every move;
// translation and velocity are kept in screen coordinates and converted on reading.

#include "UIKit/UIPanGestureRecognizer.h"

#include <climits>
#include <cmath>
#include <deque>

#include "dispatch/dispatch_control.h"
#include "gesture_state.h"
#include "touch_state.h"
#include "view_geometry.h"

namespace uikit_impl {

namespace {

// Follows one finger from touch down, begins the pan once it has moved far enough, and reports
// each later move as a change. Every move also adds a timed sample. Three measures rest on
// separate data: the start of the pan on the touch-down place, the translation on a movable
// origin, and the velocity on the recent samples. All of them stay in screen coordinates until a
// caller names a view, so the same gesture can be read in several views.
struct Sample {
    double time;  // seconds on the main queue's clock
    CGPoint at;   // screen coordinates
};

// down and origin start out equal but have different uses: down decides when the pan begins, while
// origin can be moved by setTranslation:inView: without affecting that decision.
struct PanState {
    unsigned long minimum_touches = 1;
    unsigned long maximum_touches = ULONG_MAX;
    CGPoint down{0, 0};
    CGPoint origin{0, 0};  // where the translation counts from
    std::deque<Sample> samples;  // the moves of the last velocity window
};
objc::IvarBlock<PanState> g_pan_storage;

// In seconds, counted back from the newest sample.
constexpr double velocity_window = 0.1;

long state_of(id self) { return gesture_state(self).state; }
bool active(id self) {
    return state_of(self) == UIGestureRecognizerStateBegan || state_of(self) == UIGestureRecognizerStateChanged;
}
void set(id self, long state) { objc::send(self, "setState:"_sel, state); }

CGPoint location_of(id touches) { return touch_state(objc::send<id>(touches, "anyObject"_sel)).location; }

// Adds the newest sample, then drops old ones from the front. With samples at 0.00 and 0.06,
// adding one at 0.12 drops the first, which is 0.12 old, and keeps the second. The newest is kept
// whatever its distance from the others, so the queue is not empty afterwards.
void add_sample(PanState& pan, CGPoint at) {
    // The clock counts in nanoseconds.
    const double now = double(dispatch_control::now()) / 1e9;
    pan.samples.push_back(Sample{now, at});
    while (pan.samples.size() > 1 && now - pan.samples.front().time > velocity_window) pan.samples.pop_front();
}

void touches_began(id self, SEL, id touches, id) {
    if (state_of(self) != UIGestureRecognizerStatePossible) return;
    PanState& pan = g_pan_storage(self);
    // A single finger has to satisfy both limits, so a minimum of 2 or a maximum of 0 fails at the
    // first touch.
    if (pan.minimum_touches > 1 || pan.maximum_touches < 1) return set(self, UIGestureRecognizerStateFailed);
    pan.down = pan.origin = location_of(touches);
    // Samples of an earlier drag would otherwise be mixed into this one's velocity.
    pan.samples.clear();
    add_sample(pan, pan.down);
}

void touches_moved(id self, SEL, id touches, id) {
    PanState& pan = g_pan_storage(self);
    const CGPoint at = location_of(touches);
    // Added before the state is sent, so whoever reads the velocity in answer to the change
    // already has this move included.
    add_sample(pan, at);
    if (active(self)) return set(self, UIGestureRecognizerStateChanged);
    // Reaching the hysteresis exactly is enough. The origin is not moved here, so the first
    // translation reported already includes the distance covered before the pan began.
    if (state_of(self) == UIGestureRecognizerStatePossible &&
        std::hypot(at.x - pan.down.x, at.y - pan.down.y) >= UIPanHysteresis)
        set(self, UIGestureRecognizerStateBegan);
}

// A finger lifted before the pan began fails it. The lift adds no sample, so a velocity read now
// rests on the touch down and moves recorded before.
void touches_ended(id self, SEL, id, id) {
    set(self, active(self) ? UIGestureRecognizerStateEnded : UIGestureRecognizerStateFailed);
}
void touches_cancelled(id self, SEL, id, id) {
    set(self, active(self) ? UIGestureRecognizerStateCancelled : UIGestureRecognizerStateFailed);
}

// Only the samples need clearing; down and origin are set afresh by the next touch down.
void reset(id self, SEL) { g_pan_storage(self).samples.clear(); }

// The finger's place now, in screen coordinates (where it went down before any move).
CGPoint current(id self) {
    const GestureState& state = gesture_state(self);
    return state.has_location ? state.location : g_pan_storage(self).origin;
}

// Both ends are converted and then subtracted, so the view's own offset cancels out. For a view at
// (20, 20), a finger going from (100, 40) to (130, 50) gives (110, 30) less (80, 20), which is
// (30, 10).
CGPoint translation_in_view(id self, SEL, id view) {
    const CGPoint now = gesture_location_in(self, current(self), view);
    const CGPoint from = gesture_location_in(self, g_pan_storage(self).origin, view);
    return CGPointMake(now.x - from.x, now.y - from.y);
}

// The origin moves so that the translation in `view` reads `translation` now.
void set_translation_in_view(id self, SEL, CGPoint translation, id view) {
    const CGPoint now = gesture_location_in(self, current(self), view);
    // With the finger at x 130 in the view and a translation of 10, the origin goes to 120, so a
    // further move to 135 reads 15. A zero translation puts the origin under the finger.
    g_pan_storage(self).origin =
        gesture_point_to_screen(self, CGPointMake(now.x - translation.x, now.y - translation.y), view);
}

// Distance between the oldest and newest kept samples over the time between them, in the view's
// units per second: 40 in 0.08 seconds gives 500.
CGPoint velocity_in_view(id self, SEL, id view) {
    const auto& samples = g_pan_storage(self).samples;
    if (samples.size() < 2) return CGPointZero;
    const double elapsed = samples.back().time - samples.front().time;
    // Samples that share one clock reading would divide by zero.
    if (elapsed <= 0) return CGPointZero;
    const CGPoint a = gesture_location_in(self, samples.front().at, view);
    const CGPoint b = gesture_location_in(self, samples.back().at, view);
    return CGPointMake((b.x - a.x) / elapsed, (b.y - a.y) / elapsed);
}

unsigned long minimum_touches(id self, SEL) { return g_pan_storage(self).minimum_touches; }
void set_minimum_touches(id self, SEL, unsigned long value) { g_pan_storage(self).minimum_touches = value; }
unsigned long maximum_touches(id self, SEL) { return g_pan_storage(self).maximum_touches; }
void set_maximum_touches(id self, SEL, unsigned long value) { g_pan_storage(self).maximum_touches = value; }

}  // namespace

void register_pan_gesture_recognizer() {
    Class cls = objc_allocateClassPair(classes().gesture_recognizer, "UIPanGestureRecognizer", 0);
    // The storage must join the class before objc_registerClassPair, after which the runtime
    // refuses new instance variables.
    g_pan_storage.add_to(cls);
    objc::add_method(cls, "touchesBegan:withEvent:"_sel, &touches_began);
    objc::add_method(cls, "touchesMoved:withEvent:"_sel, &touches_moved);
    objc::add_method(cls, "touchesEnded:withEvent:"_sel, &touches_ended);
    objc::add_method(cls, "touchesCancelled:withEvent:"_sel, &touches_cancelled);
    objc::add_method(cls, "reset"_sel, &reset);
    objc::add_method(cls, "translationInView:"_sel, &translation_in_view);
    objc::add_method(cls, "setTranslation:inView:"_sel, &set_translation_in_view);
    objc::add_method(cls, "velocityInView:"_sel, &velocity_in_view);
    objc::add_method(cls, "minimumNumberOfTouches"_sel, &minimum_touches);
    objc::add_method(cls, "setMinimumNumberOfTouches:"_sel, &set_minimum_touches);
    objc::add_method(cls, "maximumNumberOfTouches"_sel, &maximum_touches);
    objc::add_method(cls, "setMaximumNumberOfTouches:"_sel, &set_maximum_touches);
    objc_registerClassPair(cls);
    classes().pan_gesture_recognizer = cls;
}

}  // namespace uikit_impl
