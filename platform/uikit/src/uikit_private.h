#pragma once

// What the files of the UIKit image share: the classes it defines, kind tests and
// instance making. Main thread only, like the rest of UIKit.

#include <string>

#include "objc/class_builder.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "objc/runtime.h"
#include "platform/fatal.h"

namespace uikit_impl {

using namespace objc::literals;

// The classes, set once at load time by the image's initialiser.
struct Classes {
    Class ns_object = nullptr;
    Class responder = nullptr;
    Class view = nullptr;
    Class window = nullptr;
    Class view_controller = nullptr;
    Class label = nullptr;
    Class control = nullptr;
    Class button = nullptr;
    Class color = nullptr;
    Class cg_color = nullptr;
    Class font = nullptr;
    Class screen = nullptr;
    Class device = nullptr;
    Class layer = nullptr;
    Class constraint = nullptr;
    Class application = nullptr;
    Class event = nullptr;
    Class touch = nullptr;
    Class gesture_recognizer = nullptr;
    Class tap_gesture_recognizer = nullptr;
    Class long_press_gesture_recognizer = nullptr;
    Class pan_gesture_recognizer = nullptr;
    Class set = nullptr;  // UIKit's own NSSet, when Foundation has none
};
Classes& classes();

using objc::is_kind;

inline bool is_view(id object) { return is_kind(object, classes().view); }
inline bool is_window(id object) { return is_kind(object, classes().window); }

using objc::make_owned;

// The class registration functions, run in this order by the image's initialiser.
void register_responder();
void register_view();
void register_window();
void register_view_controller();
void register_label();
void register_control();
void register_button();
void register_color();
void register_font();
void register_screen();
void register_device();
void register_layer();
void register_constraint();
void register_application();
void register_event();
void register_touch();
void register_set();
void register_gesture_recognizer();
void register_tap_gesture_recognizer();
void register_long_press_gesture_recognizer();
void register_pan_gesture_recognizer();
void install_control_tracking_methods(Class control_class);
void install_view_animation_methods(Class view_class);
void install_view_geometry_methods(Class view_class);
void install_view_hierarchy_methods(Class view_class);
void install_view_hit_testing_methods(Class view_class);
void install_view_layout_methods(Class view_class);
void install_view_constraint_methods(Class view_class);
void install_view_description_methods(Class view_class);

}  // namespace uikit_impl
