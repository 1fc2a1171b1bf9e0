// UIApplication: the shared application, the window list and the status bar.

#include "UIKit/UIApplication.h"

#include "device_state.h"
#include "foundation_bridge.h"
#include "uikit_private.h"
#include "window_list.h"

namespace uikit_impl {

namespace {

// Registers UIApplication as a responder subclass whose messages answer from process-wide state:
// windows from the window list, orientation from the device settings. The first instance to finish
// init becomes the shared application, so sharedApplication answers nil until then.
id g_shared_application = nullptr;  // owned for the process once set

id init(id self, SEL) {
    self = objc::send_super<id>(classes().application, self, "init"_sel);
    // Only the first instance is retained here. A second one still initialises normally but does
    // not replace it, so the pointer stays valid once set.
    if (self && !g_shared_application) g_shared_application = objc_retain(self);
    return self;
}

id shared_application(id, SEL) { return g_shared_application; }
long status_bar_orientation(id, SEL) { return device_settings().status_bar_orientation; }
id key_window_message(id, SEL) { return key_window(); }
id windows(id, SEL) { return make_array(all_windows_in_order()); }

}  // namespace

void register_application() {
    Class cls = objc_allocateClassPair(classes().responder, "UIApplication", 0);
    objc::add_class_method(cls, "sharedApplication"_sel, &shared_application);
    objc::add_method(cls, "init"_sel, &init);
    objc::add_method(cls, "statusBarOrientation"_sel, &status_bar_orientation);
    objc::add_method(cls, "keyWindow"_sel, &key_window_message);
    objc::add_method(cls, "windows"_sel, &windows);
    objc_registerClassPair(cls);
    classes().application = cls;
}

}  // namespace uikit_impl
