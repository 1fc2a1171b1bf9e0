// UIScreen: the main screen, sized by the host.

#include "UIKit/UIScreen.h"

#include "device_state.h"
#include "uikit_private.h"

namespace uikit_impl {

// Holds the process-wide device settings and one shared screen object, whose size and scale are
// read from those settings at each call, so a change to them shows at once.
DeviceSettings& device_settings() {
    // Allocated once and not freed, so the settings remain usable while static objects are
    // destroyed at exit.
    static DeviceSettings* settings = new DeviceSettings;
    return *settings;
}

id main_screen() {
    static id screen = make_owned(classes().screen);  // kept for the process
    return screen;
}

namespace {

id main_screen_message(id, SEL) { return main_screen(); }

CGRect bounds(id, SEL) {
    const CGSize size = device_settings().screen_size;
    return CGRectMake(0, 0, size.width, size.height);
}

double scale(id, SEL) { return device_settings().screen_scale; }

}  // namespace

void register_screen() {
    Class cls = objc_allocateClassPair(classes().ns_object, "UIScreen", 0);
    objc::add_class_method(cls, "mainScreen"_sel, &main_screen_message);
    objc::add_method(cls, "bounds"_sel, &bounds);
    objc::add_method(cls, "scale"_sel, &scale);
    // Shares scale's function, so both answers agree.
    objc::add_method(cls, "nativeScale"_sel, &scale);
    objc_registerClassPair(cls);
    classes().screen = cls;
}

}  // namespace uikit_impl
