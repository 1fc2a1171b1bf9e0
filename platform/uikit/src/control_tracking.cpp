// UIControl's touch tracking: the control follows the touch that began in it and
// turns its moves and its end into control events.

#include "UIKit/UIControl.h"
#include "UIKit/UITouch.h"
#include "control_state.h"

namespace uikit_impl {

namespace {

// Sends every action registered for `events`, carrying the touch event.
void send_events(id control, unsigned long events, id event) {
    // A copy of the list, because an action may add or remove targets while the loop runs.
    const std::vector<TargetAction> actions = g_control_storage(control).actions;
    // An entry's events form a mask, so one registration can answer several events. The message
    // goes to the control, which lets a subclass override how actions are sent.
    for (const TargetAction& entry : actions)
        if (entry.events & events) objc::send(control, "sendAction:to:forEvent:"_sel, entry.action, entry.target, event);
}

// The negative inset widens the bounds by the margin on every side. With a margin of 10, a control
// 100 wide would accept x from -10 up to, but not including, 110.
bool inside(id control, id touch) {
    const CGPoint at = objc::send<CGPoint>(touch, "locationInView:"_sel, control);
    const CGRect bounds = objc::send<CGRect>(control, "bounds"_sel);
    return CGRectContainsPoint(CGRectInset(bounds, -UIControlTouchInsideMargin, -UIControlTouchInsideMargin), at);
}

bool follows(id control, id touch) {
    const ControlState& state = g_control_storage(control);
    return state.tracking && touch && state.tracked_touch.get() == touch;
}

// Setting the fields first means that an overridden setHighlighted: already finds tracking over.
void stop_tracking(id control) {
    ControlState& state = g_control_storage(control);
    state.tracking = false;
    state.touch_inside = false;
    state.tracked_touch = nullptr;
    objc::send(control, "setHighlighted:"_sel, NO);
}

// One touch is taken from the set; which one is unspecified when there are several.
id touch_of(id touches) { return objc::send<id>(touches, "anyObject"_sel); }
bool enabled(id control) { return objc::send<BOOL>(control, "isEnabled"_sel); }

// A touch the control does not follow is not its business: a disabled control hands
// it to the responders above it, an enabled one lets it drop. Answers whether the
// touch was one of those, so that the caller stops there.
bool passed_on(id self, SEL sel, id touch, id touches, id event) {
    if (follows(self, touch)) return false;
    // The super call starts above UIControl's own class, so the message reaches the inherited
    // handler rather than coming back here.
    if (!enabled(self)) objc::send_super(classes().control, self, sel, touches, event);
    return true;
}

void touches_began(id self, SEL sel, id touches, id event) {
    id touch = touch_of(touches);
    if (!touch) return;
    // A disabled control takes no touch: the responders above it see it.
    if (!enabled(self)) return objc::send_super(classes().control, self, sel, touches, event);
    // An action or an overridden method may release the control, and this function still uses it
    // afterwards.
    Ref<> keep(self);
    ControlState& state = g_control_storage(self);
    // Tracking is set before the question is asked, so an override of beginTracking sees
    // isTracking as YES. A refusal undoes it and sends neither a highlight nor an event.
    state.tracked_touch = touch;
    state.tracking = true;
    if (!objc::send<BOOL>(self, "beginTrackingWithTouch:withEvent:"_sel, touch, event)) {
        state.tracking = false;
        state.tracked_touch = nullptr;
        return;
    }
    state.touch_inside = true;
    objc::send(self, "setHighlighted:"_sel, YES);
    send_events(self, UIControlEventTouchDown, event);
    // A second tap sends TouchDown and then TouchDownRepeat.
    if (objc::send<unsigned long>(touch, "tapCount"_sel) > 1) send_events(self, UIControlEventTouchDownRepeat, event);
}

void touches_moved(id self, SEL sel, id touches, id event) {
    id touch = touch_of(touches);
    if (passed_on(self, sel, touch, touches, event)) return;
    Ref<> keep(self);
    // A control disabled during the touch stops tracking without sending an event.
    if (!enabled(self)) return stop_tracking(self);
    ControlState& state = g_control_storage(self);
    // The earlier value is needed to detect a crossing, and the new one is stored before
    // continueTracking so that an override reads the current isTouchInside.
    const bool was_inside = state.touch_inside;
    const bool now_inside = inside(self, touch);
    state.touch_inside = now_inside;
    if (!objc::send<BOOL>(self, "continueTrackingWithTouch:withEvent:"_sel, touch, event)) return stop_tracking(self);
    objc::send(self, "setHighlighted:"_sel, now_inside);
    // A crossing sends its own event before the regular drag event: moving out gives DragExit and
    // then DragOutside, and further moves outside give DragOutside alone.
    if (now_inside != was_inside)
        send_events(self, now_inside ? UIControlEventTouchDragEnter : UIControlEventTouchDragExit, event);
    send_events(self, now_inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside, event);
}

void touches_ended(id self, SEL sel, id touches, id event) {
    id touch = touch_of(touches);
    if (passed_on(self, sel, touch, touches, event)) return;
    Ref<> keep(self);
    if (!enabled(self)) return stop_tracking(self);
    // Kept in a local because stop_tracking clears touch_inside before the final event is chosen.
    // The event goes out last, so actions find the control no longer tracking or highlighted.
    const bool lifted_inside = inside(self, touch);
    g_control_storage(self).touch_inside = lifted_inside;
    objc::send(self, "endTrackingWithTouch:withEvent:"_sel, touch, event);
    stop_tracking(self);
    send_events(self, lifted_inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside, event);
}

// There is no enabled check here, so a control disabled during the touch still gets its cancel
// hook and sends TouchCancel.
void touches_cancelled(id self, SEL sel, id touches, id event) {
    id touch = touch_of(touches);
    if (passed_on(self, sel, touch, touches, event)) return;
    Ref<> keep(self);
    objc::send(self, "cancelTrackingWithEvent:"_sel, event);
    stop_tracking(self);
    send_events(self, UIControlEventTouchCancel, event);
}

// Defaults for subclasses to override: tracking is accepted and continued, and the end and cancel
// hooks do nothing.
BOOL begin_tracking(id, SEL, id, id) { return YES; }
BOOL continue_tracking(id, SEL, id, id) { return YES; }
void end_tracking(id, SEL, id, id) {}
void cancel_tracking(id, SEL, id) {}
BOOL is_tracking(id self, SEL) { return g_control_storage(self).tracking; }
BOOL is_touch_inside(id self, SEL) { return g_control_storage(self).touch_inside; }

}  // namespace

void install_control_tracking_methods(Class cls) {
    objc::add_method(cls, "touchesBegan:withEvent:"_sel, &touches_began);
    objc::add_method(cls, "touchesMoved:withEvent:"_sel, &touches_moved);
    objc::add_method(cls, "touchesEnded:withEvent:"_sel, &touches_ended);
    objc::add_method(cls, "touchesCancelled:withEvent:"_sel, &touches_cancelled);
    objc::add_method(cls, "beginTrackingWithTouch:withEvent:"_sel, &begin_tracking);
    objc::add_method(cls, "continueTrackingWithTouch:withEvent:"_sel, &continue_tracking);
    objc::add_method(cls, "endTrackingWithTouch:withEvent:"_sel, &end_tracking);
    objc::add_method(cls, "cancelTrackingWithEvent:"_sel, &cancel_tracking);
    objc::add_method(cls, "isTracking"_sel, &is_tracking);
    objc::add_method(cls, "isTouchInside"_sel, &is_touch_inside);
}

}  // namespace uikit_impl
