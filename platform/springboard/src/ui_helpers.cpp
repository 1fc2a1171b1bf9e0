/*
 * Builds labels and recognisers by messaging classes looked up by name, and turns view geometry
 * and app colours into plain values or UIColor objects.
 */
#include "ui_helpers.h"

#include <algorithm>

#include "UIKit/UIKit.h"
#include "UIKit/uikit_control.h"
#include "springboard/device_readout.h"

namespace springboard_impl {

id make_label(CGRect frame, id text, double font_size) {
    id label = make_view("UILabel", frame);
    objc::send(label, "setText:"_sel, text);
    objc::send(label, "setTextColor:"_sel, ui_color(1, 1, 1, 1));
    objc::send(label, "setTextAlignment:"_sel, NSTextAlignmentCenter);
    objc::send(label, "setFont:"_sel, objc::send<id>(as_id(objc_getClass("UIFont")), "systemFontOfSize:"_sel, font_size));
    return label;
}

// The recogniser does not retain `target`, so the caller keeps it alive while actions can fire.
id make_recognizer(const char* class_name, id target, SEL action) {
    Class cls = objc_getClass(class_name);
    if (!cls) return nil;
    return objc::send<id>(objc::send<id>(as_id(cls), "alloc"_sel), "initWithTarget:action:"_sel, target, action);
}

CGRect screen_rect_of(id view) {
    const CGRect bounds = uikit_control::view_info(static_cast<UIView*>(view)).bounds;
    const CGPoint a = uikit_control::convert_to_screen(static_cast<UIView*>(view), bounds.origin);
    // A rotated view can swap the corners' order, hence the min and abs below: under a half turn,
    // corners landing at (100, 50) and (0, 0) still give (0, 0, 100, 50). Two corners are enough
    // for quarter turns, not for angles between.
    const CGPoint b = uikit_control::convert_to_screen(
        static_cast<UIView*>(view), CGPointMake(bounds.origin.x + bounds.size.width, bounds.origin.y + bounds.size.height));
    return CGRectMake(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

id app_ui_color(const std::string& bundle_identifier) {
    const springboard::AppColor c = springboard::app_color(bundle_identifier);
    return ui_color(c.red, c.green, c.blue, 1);
}

}  // namespace springboard_impl
