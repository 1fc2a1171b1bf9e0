// UIDevice: the current device and its orientation notifications.

#include "UIKit/UIDevice.h"

#include "Foundation/NSString.h"

#include "device_state.h"
#include "foundation_bridge.h"
#include "uikit_private.h"

namespace uikit_impl {

// Keeps one device object for the process and answers its idiom and orientation from the shared
// device settings. Begin and end calls keep a count of requests; while it is above zero, a turn
// posts the change notification and the orientation is readable. The object is made on first use,
// so the class must be registered before that.
id current_device() {
    static id device = make_owned(classes().device);  // kept for the process
    return device;
}

void turn_device(long orientation) {
    DeviceSettings& settings = device_settings();
    // Turning to the orientation already held posts nothing.
    if (settings.orientation == orientation) return;
    // Stored before posting, so an observer reads the new value. It is stored even with no
    // requests, so a later begin shows the true orientation at once.
    settings.orientation = orientation;
    if (settings.orientation_notification_requests > 0)
        post_notification(static_cast<id>(UIDeviceOrientationDidChangeNotification), current_device());
}

namespace {

id current_device_message(id, SEL) { return current_device(); }
long idiom(id, SEL) { return device_settings().idiom; }

// As on the platform: unknown unless orientation notifications are being generated.
long orientation(id, SEL) {
    const DeviceSettings& settings = device_settings();
    return settings.orientation_notification_requests > 0 ? settings.orientation : UIDeviceOrientationUnknown;
}

void begin_generating(id, SEL) { ++device_settings().orientation_notification_requests; }
// Requests nest: two begins and one end still leave notifications on. A surplus end is ignored, so
// the count stays at zero and the next begin takes effect.
void end_generating(id, SEL) {
    int& requests = device_settings().orientation_notification_requests;
    if (requests > 0) --requests;
}
BOOL is_generating(id, SEL) { return device_settings().orientation_notification_requests > 0; }

}  // namespace

void register_device() {
    Class cls = objc_allocateClassPair(classes().ns_object, "UIDevice", 0);
    objc::add_class_method(cls, "currentDevice"_sel, &current_device_message);
    objc::add_method(cls, "userInterfaceIdiom"_sel, &idiom);
    objc::add_method(cls, "orientation"_sel, &orientation);
    objc::add_method(cls, "beginGeneratingDeviceOrientationNotifications"_sel, &begin_generating);
    objc::add_method(cls, "endGeneratingDeviceOrientationNotifications"_sel, &end_generating);
    objc::add_method(cls, "isGeneratingDeviceOrientationNotifications"_sel, &is_generating);
    objc_registerClassPair(cls);
    classes().device = cls;
}

}  // namespace uikit_impl

// Made when the image loads; Foundation, which the image links, is loaded before it.
NSString* const UIDeviceOrientationDidChangeNotification =
    reinterpret_cast<NSString*>(objc_retain(uikit_impl::make_string("UIDeviceOrientationDidChangeNotification")));
