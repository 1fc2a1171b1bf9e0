// The UIKit image's initialiser: defines the classes, superclasses first, and hooks
// the layout pass and the autorelease pool into every main-queue turn.

#include "uikit_private.h"
#include "view_layout.h"

namespace uikit_impl {

Classes& classes() {
    static Classes all;
    return all;
}

namespace {

__attribute__((constructor)) void load_uikit() {
    classes().ns_object = objc_getClass("NSObject");
    if (!classes().ns_object) platform::fatal("UIKit", "the runtime has no NSObject");
    register_responder();
    register_layer();
    register_view();
    register_window();
    register_view_controller();
    register_label();
    register_control();
    register_button();
    register_color();
    register_font();
    register_screen();
    register_device();
    register_constraint();
    register_application();
    register_event();
    register_set();
    register_touch();
    register_gesture_recognizer();
    register_tap_gesture_recognizer();
    register_long_press_gesture_recognizer();
    register_pan_gesture_recognizer();
    install_turn_observer();
}

}  // namespace

}  // namespace uikit_impl
