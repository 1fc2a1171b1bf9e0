/*
 * Builds the two overlay classes at run time, with the functions here as their methods. On devices
 * other than iPads, a device turn sets the process-wide angle, animates the window to it and then
 * broadcasts a layer refresh. The broadcast walks the direct subviews of the shared instance and
 * reaches the floating windows among them, so it does nothing until a shared instance has been
 * set. Registration must come before any instance is made, because the super calls start from the
 * class pointers stored there.
 */
#include "overlay/passthrough_window.h"

#include "Foundation/Foundation.h"
#include "UIKit/UIKit.h"
#include "objc/block.h"
#include "objc/class_builder.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "overlay/rotation_angle.h"

using namespace objc;
using namespace objc::literals;

namespace overlay {

namespace {

// The turn that follows the device: the single-precision 0.3 s, widened.
constexpr double rotation_duration = double(0.3f);
// Zero selects UIKit's defaults: an ease-in-out curve, and no user interaction with the animated
// view while it runs.
constexpr UIViewAnimationOptions no_animation_options = 0;

// Super calls start from these stored classes and not from the receiver's own class, which in a
// subclass would lead back to the same method.
Class g_window_class = nullptr;
Class g_view_class = nullptr;

// Held for the life of the process once set.
Ref<>& shared_instance() {
    // Allocated with new and never deleted, so no destructor releases the window while the process
    // exits.
    static auto* instance = new Ref<>;
    return *instance;
}

// Created when the runtime loads the class, before anything can use it; it only grows.
Ref<>& windowed_ids() {
    static auto* registry = new Ref<>;
    return *registry;
}

UIUserInterfaceIdiom device_idiom() {
    return send<UIUserInterfaceIdiom>(send<id>(objc_getClass("UIDevice"), "currentDevice"_sel), "userInterfaceIdiom"_sel);
}

// Turns the window so that it keeps covering the screen rectangle it covered.
void turn_in_place(id window, CGAffineTransform rotation) {
    // Read before the transform changes, because UIKit derives the frame from bounds, centre and
    // transform. Putting the same frame back makes a quarter turn exchange the sides of the
    // bounds: a 375 × 812 frame turned by 90 degrees keeps covering 375 × 812, while the bounds,
    // the space the subviews live in, become 812 × 375.
    CGRect frame = send<CGRect>(window, "frame"_sel);
    send(window, "setTransform:"_sel, rotation);
    send(window, "setFrame:"_sel, frame);
}

id init(id self, SEL) {
    self = send_super<id>(g_window_class, self, "init"_sel);
    if (!self || device_idiom() == UIUserInterfaceIdiomPad) return self;
    // UIDevice posts orientation changes only while their generation is on, so the observer below
    // would hear nothing without this.
    send(send<id>(objc_getClass("UIDevice"), "currentDevice"_sel), "beginGeneratingDeviceOrientationNotifications"_sel);
    // Never removed: the overlay lives as long as the process.
    send(send<id>(objc_getClass("NSNotificationCenter"), "defaultCenter"_sel), "addObserver:selector:name:object:"_sel, self,
         "deviceOrientationDidChange:"_sel, UIDeviceOrientationDidChangeNotification, nil);
    return self;
}

// Turns an iPad's window once, from the status bar at creation. On other devices the window stays
// unturned and the shared angle is left alone.
id init_with_no_rotation(id self, SEL) {
    // UIWindow's init, not this class's: no orientation tracking on any device.
    self = send_super<id>(g_window_class, self, "init"_sel);
    if (!self || device_idiom() != UIUserInterfaceIdiomPad) return self;
    id application = send<id>(objc_getClass("UIApplication"), "sharedApplication"_sel);
    set_angle_from_status_bar(send<UIInterfaceOrientation>(application, "statusBarOrientation"_sel));
    turn_in_place(self, CGAffineTransformMakeRotation(current_angle_radians()));
    return self;
}

// An orientation with no angle of its own, such as face up, keeps the old angle, yet the animation
// and the refresh still run.
void device_orientation_did_change(id self, SEL, id notification) {
    id device = send<id>(notification, "object"_sel);
    set_angle_from_device(send<UIDeviceOrientation>(device, "orientation"_sel));
    CGAffineTransform rotation = CGAffineTransformMakeRotation(current_angle_radians());
    // Both blocks outlive this call, and the captured reference keeps the window alive for the
    // animation.
    Ref<> window = self;
    Block<void()> animations = [window, rotation] { turn_in_place(window, rotation); };
    // The flag is ignored, so an interrupted turn refreshes the hosted layers too.
    Block<void(BOOL)> completion = [](BOOL) { send(g_window_class, "notifyUpdateLayers"_sel); };
    send(objc_getClass("UIView"), "animateWithDuration:delay:options:animations:completion:"_sel, rotation_duration, 0.0,
         no_animation_options, animations, completion);
}

// A touch that finds nothing but the receiver itself falls through.
id pass_through_hit_test(id self, SEL sel, CGPoint point, id event, Class cls) {
    id found = send_super<id>(cls, self, sel, point, event);
    return found == self ? nil : found;
}

// The class passed along decides where the super call starts: above FWPassthroughWindow here,
// above FWPassthroughView below.
id window_hit_test(id self, SEL sel, CGPoint point, id event) {
    return pass_through_hit_test(self, sel, point, event, g_window_class);
}
id view_hit_test(id self, SEL sel, CGPoint point, id event) { return pass_through_hit_test(self, sel, point, event, g_view_class); }

void set_shared_instance(id, SEL, id window) { shared_instance() = window; }
id get_shared_instance(id, SEL) { return shared_instance(); }

// Matches whole identifiers only, unlike the scene lookup, which also accepts a part of one. An
// empty registry gives NO.
BOOL is_windowed(id, SEL, id identifier) {
    id registry = windowed_ids();
    unsigned long count = send<unsigned long>(registry, "count"_sel);
    for (unsigned long i = 0; i < count; ++i)
        if (send<BOOL>(send<id>(registry, "objectAtIndex:"_sel, i), "isEqualToString:"_sel, identifier)) return YES;
    return NO;
}

// Duplicates are not filtered; isWindowed: stops at the first match, so a repeat changes no
// answer.
void add_windowed_id(id, SEL, id identifier) { send(windowed_ids(), "addObject:"_sel, identifier); }

void notify_update_layers(id, SEL) {
    id overlay = shared_instance();
    if (!overlay) return;
    AutoreleasePool pool;
    Class window_view = objc_getClass("FWWindowView");
    id subviews = send<id>(overlay, "subviews"_sel);
    unsigned long count = send<unsigned long>(subviews, "count"_sel);
    for (unsigned long i = 0; i < count; ++i) {
        id subview = send<id>(subviews, "objectAtIndex:"_sel, i);
        // The class check skips other subviews, such as the root view an iPad's overlay has, which
        // do not answer updateLayers.
        if (window_view && send<BOOL>(subview, "isKindOfClass:"_sel, window_view)) send(subview, "updateLayers"_sel);
    }
}

void load(id, SEL) {
    windowed_ids() = adopt(send<id>(send<id>(objc_getClass("NSMutableArray"), "alloc"_sel), "init"_sel));
}

}  // namespace

void register_passthrough_classes() {
    Class window = objc_allocateClassPair(objc_getClass("UIWindow"), "FWPassthroughWindow", 0);
    // The runtime returns no class when the name is already taken; the stored pointer then stays
    // null and nothing is added.
    if (window) {
        add_method(window, "init"_sel, &init);
        add_method(window, "initWithNoRotation"_sel, &init_with_no_rotation);
        add_method(window, "deviceOrientationDidChange:"_sel, &device_orientation_did_change);
        add_method(window, "hitTest:withEvent:"_sel, &window_hit_test);
        add_class_method(window, "setSharedInstance:"_sel, &set_shared_instance);
        add_class_method(window, "sharedInstance"_sel, &get_shared_instance);
        add_class_method(window, "isWindowed:"_sel, &is_windowed);
        add_class_method(window, "addWindowedId:"_sel, &add_windowed_id);
        add_class_method(window, "notifyUpdateLayers"_sel, &notify_update_layers);
        add_class_method(window, "load"_sel, &load);
        g_window_class = window;
        objc_registerClassPair(window);
    }
    Class view = objc_allocateClassPair(objc_getClass("UIView"), "FWPassthroughView", 0);
    if (view) {
        add_method(view, "hitTest:withEvent:"_sel, &view_hit_test);
        g_view_class = view;
        objc_registerClassPair(view);
    }
}

}  // namespace overlay
