#pragma once

// Inspector: reading the live object graph as a debugger's inspector would, through
// the runtime and the platform's read-out APIs only. Getters are sent only when the
// receiver's class answers them with exactly the expected type encoding, so reading
// a class that changed (or an object of another class) gives nothing instead of
// stopping the process on a mismatched send; class tests walk the class chain
// without sending anything.
//
// Thread rule: main thread only, like the objects read.

#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"
#include "objc/message.h"
#include "objc/runtime.h"

namespace sim::inspect {

// Whether the method that a send of `selector` to `receiver` would run has this
// exact encoding (a class object's class methods when `receiver` is a class).
bool answers(id receiver, SEL selector, const std::string& encoding);

// The getter's result, or nothing when the receiver is nil or does not answer the
// selector with a getter of type R.
template <class R>
std::optional<R> get(id receiver, SEL selector) {
    if (!receiver || !answers(receiver, selector, objc::method_encoding<R>())) return std::nullopt;
    return objc::send<R>(receiver, selector);
}
template <class R>
std::optional<R> get(id receiver, const char* selector) {
    return get<R>(receiver, sel_registerName(selector));
}

// An object-valued getter's result; nil when absent.
id object(id receiver, const char* selector);
// A string-valued getter's text; nothing when absent or not a string.
std::optional<std::string> text(id receiver, const char* selector);

// The receiver's class name; "" for nil.
std::string class_name(id object);
// Whether the object's class is `name` or inherits from it.
bool is_kind_of(id object, const char* name);

// The overlay window: FWPassthroughWindow's shared instance; nil before the home
// screen has launched or without the product.
UIWindow* overlay_window();
// The floating windows: the overlay's subviews that are FWWindowViews, in subview
// order (0 the backmost).
std::vector<UIView*> floating_windows();

// The windows above the overlay that hold hosted layers: the visible
// FWPassthroughWindows other than the overlay whose subviews include a host view of
// that kind. Nil when there is none.
UIWindow* external_layer_window();
UIWindow* keyboard_layer_window();

// The overlay's rotation in whole degrees, 0 up to 360: atan2(b, a) of its
// transform (0 without an overlay).
long rotation_angle_degrees();

}  // namespace sim::inspect
