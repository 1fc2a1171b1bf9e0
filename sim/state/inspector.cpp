/*
 * Reads live objects by selector and class name. text() goes through object(), which uses the
 * header's get(), and that sends nothing until answers() has matched the method's encoding. The
 * window lookups build on these: floating_windows() and rotation_angle_degrees() start from
 * overlay_window(), while layer_window() rules that same window out. Nothing is kept between
 * calls, so a result reflects the objects at that moment.
 */
#include "state/inspector.h"

#include <cmath>

#include "Foundation/NSString.h"
#include "UIKit/uikit_control.h"

using namespace objc::literals;

namespace sim::inspect {

bool answers(id receiver, SEL selector, const std::string& encoding) {
    if (!receiver || !selector) return false;
    // For a class object, object_getClass gives the metaclass, so this one lookup also finds class
    // methods such as the sharedInstance that overlay_window() asks for.
    Method method = class_getInstanceMethod(object_getClass(receiver), selector);
    if (!method) return false;
    // Interned signatures compare equal exactly when the encodings do, after the
    // runtime's normalisation.
    return objc::intern_signature(method_getTypeEncoding(method)) == objc::intern_signature(encoding.c_str());
}

id object(id receiver, const char* selector) { return get<id>(receiver, selector).value_or(nullptr); }

std::optional<std::string> text(id receiver, const char* selector) {
    id value = object(receiver, selector);
    if (!value || !ns::is_string(value)) return std::nullopt;
    return ns::to_string(value);
}

std::string class_name(id object) {
    if (!object) return {};
    const char* name = class_getName(object_getClass(object));
    return name ? name : "";
}

bool is_kind_of(id object, const char* name) { return objc::is_kind(object, objc_getClass(name)); }

UIWindow* overlay_window() {
    Class cls = objc_getClass("FWPassthroughWindow");
    if (!cls) return nullptr;
    id shared = object(reinterpret_cast<id>(cls), "sharedInstance");
    return is_kind_of(shared, "UIWindow") ? static_cast<UIWindow*>(shared) : nullptr;
}

std::vector<UIView*> floating_windows() {
    std::vector<UIView*> windows;
    UIWindow* overlay = overlay_window();
    if (!overlay) return windows;
    for (UIView* view : uikit_control::view_info(overlay).subviews)
        if (is_kind_of(view, "FWWindowView")) windows.push_back(view);
    return windows;
}

namespace {

UIWindow* layer_window(const char* host_class) {
    UIWindow* overlay = overlay_window();
    for (UIWindow* window : uikit_control::visible_windows()) {
        // The overlay can pass the class test too, so it is excluded by identity; otherwise a host
        // view placed in it would make it count as a layer window.
        if (window == overlay || !is_kind_of(window, "FWPassthroughWindow")) continue;
        for (UIView* view : uikit_control::view_info(window).subviews)
            if (is_kind_of(view, host_class)) return window;
    }
    return nullptr;
}

}  // namespace

UIWindow* external_layer_window() {
    return layer_window("_UIExternalSceneLayerHostView");
}

UIWindow* keyboard_layer_window() {
    return layer_window("_UIKeyboardLayerHostView");
}

long rotation_angle_degrees() {
    UIWindow* overlay = overlay_window();
    if (!overlay) return 0;
    CGAffineTransform t = uikit_control::view_info(overlay).transform;
    double degrees = std::atan2(t.b, t.a) * 180.0 / M_PI;
    long rounded = std::lround(degrees);
    rounded %= 360;
    // atan2 gives -180 to 180 and % keeps the sign, so negative angles are shifted: a = 0, b = -1
    // gives -90, reported as 270.
    if (rounded < 0) rounded += 360;
    return rounded;
}

}  // namespace sim::inspect
