// The drawing model of a view tree.

#include "view_painter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "objc/message.h"
#include "objc/runtime.h"
#include "paint_helpers.h"

namespace render {

namespace {

using namespace objc::literals;
using uikit_control::Rgba;

// Deeper trees than this are not drawn further: no screen needs it, and it keeps a
// malformed tree from exhausting the stack.
constexpr int max_depth = 200;

constexpr Rgba black{0, 0, 0, 1};
constexpr Rgba button_white{1, 1, 1, 1};
constexpr Rgba system_tint{0, 0.478, 1, 1};
constexpr double button_title_size = 15;

bool invertible(const CGAffineTransform& t) {
    const double det = t.a * t.d - t.b * t.c;
    return std::isfinite(det) && std::isfinite(t.tx) && std::isfinite(t.ty) && std::fabs(det) > 1e-12;
}

// UIButton's type answers whether the title is drawn in the system tint (a system
// button) or white (a custom one). The getter is checked before it is sent, so a
// stand-in without it costs nothing.
bool is_system_button(UIView* view) {
    Class cls = object_getClass(view);
    Method getter = class_getInstanceMethod(cls, "buttonType"_sel);
    if (!getter || std::string(method_getTypeEncoding(getter)).rfind("q", 0) != 0) return false;
    return objc::send<long>(view, "buttonType"_sel) == 1;
}

// The border as the region between the outer rounded rectangle and the one inset by
// its width, as Core Animation draws it: inside the bounds, over everything.
void paint_border(cairo_t* cr, CGRect bounds, double radius, double width, const Rgba& color) {
    if (!(width > 0) || !is_visible(color) || !has_area(bounds)) return;
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    rounded_rect_path(cr, bounds, radius);
    const CGRect inner = CGRectInset(bounds, width, width);
    if (has_area(inner)) rounded_rect_path(cr, inner, radius - width);
    set_source(cr, color);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

void ViewPainter::paint_content(cairo_t* cr, UIView* view, const uikit_control::ViewInfo& info, CGRect bounds) {
    if (info.is_label) {
        if (!info.text) return;
        const TextStyle style{info.font_size, info.font_weight, info.text_alignment, 1};
        m_text.draw(cr, *info.text, style, bounds, info.text_color.value_or(black));
        return;
    }
    if (info.title) {
        const TextStyle style{button_title_size, 0, 1, 1};
        m_text.draw(cr, *info.title, style, bounds, is_system_button(view) ? system_tint : button_white);
        return;
    }
    m_hosts.paint(cr, view, bounds);
}

void ViewPainter::paint(cairo_t* cr, UIView* view, int depth) {
    if (!view || depth > max_depth) return;
    const uikit_control::ViewInfo info = uikit_control::view_info(view);
    if (info.hidden) return;
    const uikit_control::Presentation shown = uikit_control::presentation(view, m_time);
    const double alpha = std::isfinite(shown.alpha) ? std::min(shown.alpha, 1.0) : 0.0;
    if (alpha <= 0) return;
    // A degenerate transform (a scale of 0) leaves nothing of the view on screen.
    if (!invertible(shown.transform)) return;

    const CGRect bounds = shown.bounds;
    const CGAffineTransform& t = shown.transform;
    cairo_save(cr);
    cairo_translate(cr, shown.center.x, shown.center.y);
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &matrix);
    cairo_translate(cr, -(bounds.origin.x + bounds.size.width / 2), -(bounds.origin.y + bounds.size.height / 2));

    const bool grouped = alpha < 1;
    if (grouped) cairo_push_group(cr);

    const double radius = std::max(0.0, shown.corner_radius);
    if (shown.background_color) fill_rounded_rect(cr, bounds, radius, *shown.background_color);

    // A view that clips with no area shows none of its content or subviews.
    const bool clips = info.clips_to_bounds;
    if (!clips || has_area(bounds)) {
        if (clips) {
            cairo_save(cr);
            rounded_rect_path(cr, bounds, radius);
            cairo_clip(cr);
        }
        paint_content(cr, view, info, bounds);
        for (UIView* subview : info.subviews) paint(cr, subview, depth + 1);
        if (clips) cairo_restore(cr);
    }

    if (shown.border_color) paint_border(cr, bounds, radius, shown.border_width, *shown.border_color);

    if (grouped) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

}  // namespace render
