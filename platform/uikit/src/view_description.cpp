// The text dump of a view tree, for tests and tools.

#include <cstdio>
#include <string>

#include "UIKit/uikit_control.h"
#include "foundation_bridge.h"
#include "uikit_private.h"

namespace uikit_control {

namespace {

// Turns a view and everything below it into indented text, and offers the same text as the
// recursiveDescription message. Each view is read once through view_info, written out, and
// followed by its subviews in order. Class, path and frame are always written, the rest only where
// it differs from the plain case, which keeps dumps short. Numbers use %g, so 320.0 is written 320
// and a third 0.333333.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string rgba_text(const Rgba& c) {
    return "(" + number(c.red) + ", " + number(c.green) + ", " + number(c.blue) + ", " + number(c.alpha) + ")";
}

std::string rect_text(const CGRect& r) {
    return "(" + number(r.origin.x) + ", " + number(r.origin.y) + ", " + number(r.size.width) + ", " +
           number(r.size.height) + ")";
}

// The path lists child indices from the root down: the root is written "-", its second child "1"
// and that child's first child "1.0". The depth only sets the indent, two spaces a level.
void describe(UIView* view, const std::string& path, int depth, std::string& out) {
    const ViewInfo info = view_info(view);
    out += std::string(std::size_t(depth) * 2, ' ') + info.class_name + " " + (path.empty() ? "-" : path) +
           " frame=" + rect_text(info.frame);
    if (info.is_window) out += " level=" + number(info.window_level);
    if (info.hidden) out += " hidden";
    if (info.alpha != 1) out += " alpha=" + number(info.alpha);
    if (info.clips_to_bounds) out += " clips";
    if (info.background_color) out += " bg=" + rgba_text(*info.background_color);
    const CGAffineTransform& t = info.transform;
    // Written when any of the six entries differs from the identity, so a pure translation shows
    // too.
    if (!(t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0))
        out += " transform=(" + number(t.a) + ", " + number(t.b) + ", " + number(t.c) + ", " + number(t.d) + ", " +
               number(t.tx) + ", " + number(t.ty) + ")";
    // A shifted bounds origin moves the subviews but not this view's frame, so without it their
    // place could not be explained from the dump.
    if (info.bounds.origin.x != 0 || info.bounds.origin.y != 0)
        out += " bounds-origin=(" + number(info.bounds.origin.x) + ", " + number(info.bounds.origin.y) + ")";
    if (info.corner_radius != 0) out += " radius=" + number(info.corner_radius);
    // A colour without a width is still written, as in border=0 (1, 0, 0, 1).
    if (info.border_width != 0 || info.border_color) {
        out += " border=" + number(info.border_width);
        if (info.border_color) out += " " + rgba_text(*info.border_color);
    }
    if (info.text) out += " text=\"" + *info.text + "\"";
    if (info.title) out += " title=\"" + *info.title + "\"";
    out += "\n";
    for (std::size_t i = 0; i < info.subviews.size(); ++i)
        describe(info.subviews[i], path.empty() ? std::to_string(i) : path + "." + std::to_string(i), depth + 1, out);
}

}  // namespace

std::string describe_tree(UIView* root) {
    std::string out;
    // A null root gives an empty string.
    if (root) describe(root, "", 0, out);
    return out;
}

}  // namespace uikit_control

namespace uikit_impl {

namespace {

// The receiver is the root of its own dump, so paths start from it and not from its window.
id recursive_description(id self, SEL) { return make_string(uikit_control::describe_tree(static_cast<UIView*>(self))); }

}  // namespace

void install_view_description_methods(Class cls) {
    objc::add_method(cls, "recursiveDescription"_sel, &recursive_description);
}

}  // namespace uikit_impl
