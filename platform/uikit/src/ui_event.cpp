// UIEvent: the touch event and the touches it carries.

#include "UIKit/UIEvent.h"

#include "dispatch/dispatch_control.h"
#include "foundation_bridge.h"
#include "gesture_arbiter.h"
#include "touch_state.h"

namespace uikit_impl {

// Registers UIEvent, which holds a timestamp and the list of current touches, and answers its
// queries by filtering that list into a new set. One event object serves every caller that asks
// for the touch event, so its contents can change between two reads by someone who kept it.
objc::IvarBlock<EventState> g_event_storage;

id touch_event() {
    static id event = make_owned(classes().event);  // kept for the process
    return event;
}

namespace {

id init(id self, SEL) {
    self = objc::send_super<id>(classes().event, self, "init"_sel);
    // The clock counts nanoseconds: a reading of 1500000000 becomes 1.5 seconds.
    if (self) event_state(self).timestamp = double(dispatch_control::now()) / 1e9;
    return self;
}

double timestamp(id self, SEL) { return event_state(self).timestamp; }
long type(id, SEL) { return UIEventTypeTouches; }

// Runs the test on each touch and gathers the matches. The result is a set, so the list's order is
// not kept, and no match gives a set with no touches.
template <class Keep>
id touches_where(id self, Keep keep) {
    std::vector<id> chosen;
    for (const Ref<>& touch : event_state(self).touches)
        if (keep(touch.get())) chosen.push_back(touch);
    return make_set(chosen);
}

id all_touches(id self, SEL) {
    return touches_where(self, [](id) { return true; });
}

id touches_for_view(id self, SEL, id view) {
    // Without this check, nil would match the touches that no window took, whose view is nil.
    if (!view) return nil;
    // Only the hit view itself matches. A touch on a subview is not reported for its superview.
    return touches_where(self, [view](id touch) { return touch_state(touch).view.get() == view; });
}

id touches_for_window(id self, SEL, id window) {
    if (!window) return nil;
    return touches_where(self, [window](id touch) { return touch_state(touch).window.get() == window; });
}

id touches_for_recognizer(id self, SEL, id recognizer) {
    // Keeps the arbiter from being asked about a nil recogniser.
    if (!recognizer) return nil;
    return touches_where(self, [recognizer](id touch) { return gestures::holds(recognizer, touch); });
}

}  // namespace

void register_event() {
    Class cls = objc_allocateClassPair(classes().ns_object, "UIEvent", 0);
    g_event_storage.add_to(cls);
    objc::add_method(cls, "init"_sel, &init);
    objc::add_method(cls, "timestamp"_sel, &timestamp);
    objc::add_method(cls, "type"_sel, &type);
    objc::add_method(cls, "allTouches"_sel, &all_touches);
    objc::add_method(cls, "touchesForView:"_sel, &touches_for_view);
    objc::add_method(cls, "touchesForWindow:"_sel, &touches_for_window);
    objc::add_method(cls, "touchesForGestureRecognizer:"_sel, &touches_for_recognizer);
    objc_registerClassPair(cls);
    classes().event = cls;
}

}  // namespace uikit_impl
