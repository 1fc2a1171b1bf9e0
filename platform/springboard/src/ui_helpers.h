#pragma once

// Small UIKit conveniences for the home screen's own views, all sent as messages.
// Main thread only.

#include <string>
#include <string_view>

#include "CoreGraphics/CoreGraphics.h"
#include "springboard_private.h"

namespace springboard_impl {

// An owned view of `cls` made with alloc and initWithFrame:; nil for Nil.
inline id make_view(Class cls, CGRect frame) {
    return objc::send<id>(objc::send<id>(as_id(cls), "alloc"_sel), "initWithFrame:"_sel, frame);
}
inline id make_view(const char* class_name, CGRect frame) { return make_view(objc_getClass(class_name), frame); }

// An autoreleased UIColor.
inline id ui_color(double red, double green, double blue, double alpha) {
    return objc::send<id>(as_id(objc_getClass("UIColor")), "colorWithRed:green:blue:alpha:"_sel, red, green, blue,
                          alpha);
}

// An owned label showing `text`, white, centred, of the given font size.
id make_label(CGRect frame, id text, double font_size);

// An owned recogniser of the named class with this target and action; nil while
// UIKit has no such class.
id make_recognizer(const char* class_name, id target, SEL action);

// The view's bounds in screen coordinates.
CGRect screen_rect_of(id view);

// The app's own colour (springboard::app_color) as an autoreleased UIColor.
id app_ui_color(const std::string& bundle_identifier);

}  // namespace springboard_impl
