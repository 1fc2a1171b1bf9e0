// UITouch: one finger's sequence; locations are kept in screen coordinates and
// converted into a view's when asked.

#include "UIKit/UITouch.h"

#include "dispatch/dispatch_control.h"
#include "foundation_bridge.h"
#include "gesture_arbiter.h"
#include "touch_state.h"
#include "view_geometry.h"

namespace uikit_impl {

// Creates touch objects and answers questions about them from the state stored in each. The place
// is held once, in screen coordinates, and each location query converts it for the view it names,
// so the answer follows the view's geometry at the time of asking.
objc::IvarBlock<TouchState> g_touch_storage;

id make_touch(CGPoint screen_point) {
    id touch = make_owned(classes().touch);
    TouchState& state = touch_state(touch);
    // All three places start equal, so a new touch shows no movement between its previous and
    // current location.
    state.location = state.previous = state.down_location = screen_point;
    // Nanoseconds turned into seconds.
    state.timestamp = double(dispatch_control::now()) / 1e9;
    return touch;
}

CGPoint touch_location_in(CGPoint screen_point, id touch, id view) {
    // Without a view the answer is in the coordinates of the touch's own window; without a window
    // either, the screen point is returned unchanged.
    id target = view ? view : touch_state(touch).window.get();
    if (!target) return screen_point;
    // The nil source stands for screen coordinates.
    return convert_point(screen_point, nil, target);
}

namespace {

CGPoint location_in_view(id self, SEL, id view) { return touch_location_in(touch_state(self).location, self, view); }
CGPoint previous_location_in_view(id self, SEL, id view) {
    return touch_location_in(touch_state(self).previous, self, view);
}
id view(id self, SEL) { return touch_state(self).view; }
id window(id self, SEL) { return touch_state(self).window; }
long phase(id self, SEL) { return touch_state(self).phase; }
unsigned long tap_count(id self, SEL) { return touch_state(self).tap_count; }
double timestamp(id self, SEL) { return touch_state(self).timestamp; }
// Built on each call from the arbiter's present answer; the touch keeps no list of its own.
id gesture_recognizers(id self, SEL) { return make_array(gestures::holders_of(self)); }

}  // namespace

void register_touch() {
    Class cls = objc_allocateClassPair(classes().ns_object, "UITouch", 0);
    g_touch_storage.add_to(cls);
    objc::add_method(cls, "locationInView:"_sel, &location_in_view);
    objc::add_method(cls, "previousLocationInView:"_sel, &previous_location_in_view);
    objc::add_method(cls, "view"_sel, &view);
    objc::add_method(cls, "window"_sel, &window);
    objc::add_method(cls, "phase"_sel, &phase);
    objc::add_method(cls, "tapCount"_sel, &tap_count);
    objc::add_method(cls, "timestamp"_sel, &timestamp);
    objc::add_method(cls, "gestureRecognizers"_sel, &gesture_recognizers);
    objc_registerClassPair(cls);
    classes().touch = cls;
}

}  // namespace uikit_impl
