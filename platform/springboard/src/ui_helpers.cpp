#include "ui_helpers.h"

#include <algorithm>
#include <cstdint>

#include "UIKit/UIKit.h"
#include "UIKit/uikit_control.h"

namespace springboard_impl {

id make_label(CGRect frame, id text, double font_size) {
    id label = make_view("UILabel", frame);
    objc::send(label, "setText:"_sel, text);
    objc::send(label, "setTextColor:"_sel, ui_color(1, 1, 1, 1));
    objc::send(label, "setTextAlignment:"_sel, NSTextAlignmentCenter);
    objc::send(label, "setFont:"_sel, objc::send<id>(as_id(objc_getClass("UIFont")), "systemFontOfSize:"_sel, font_size));
    return label;
}

id make_recognizer(const char* class_name, id target, SEL action) {
    Class cls = objc_getClass(class_name);
    if (!cls) return nil;
    return objc::send<id>(objc::send<id>(as_id(cls), "alloc"_sel), "initWithTarget:action:"_sel, target, action);
}

CGRect screen_rect_of(id view) {
    const CGRect bounds = uikit_control::view_info(static_cast<UIView*>(view)).bounds;
    const CGPoint a = uikit_control::convert_to_screen(static_cast<UIView*>(view), bounds.origin);
    const CGPoint b = uikit_control::convert_to_screen(
        static_cast<UIView*>(view), CGPointMake(bounds.origin.x + bounds.size.width, bounds.origin.y + bounds.size.height));
    return CGRectMake(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

id palette_color(std::string_view text) {
    static constexpr double palette[][3] = {
        {0.92, 0.30, 0.24}, {0.96, 0.61, 0.07}, {0.18, 0.80, 0.44}, {0.20, 0.60, 0.86},
        {0.61, 0.35, 0.71}, {0.10, 0.74, 0.61}, {0.90, 0.49, 0.13}, {0.20, 0.29, 0.37},
    };
    // FNV-1a: neighbouring identifiers ("...mail", "...maps") spread over the palette.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    const double* rgb = palette[hash % (sizeof palette / sizeof palette[0])];
    return ui_color(rgb[0], rgb[1], rgb[2], 1);
}

}  // namespace springboard_impl
