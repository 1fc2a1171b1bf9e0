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

// The context's matrix for drawing in the view's bounds: its superview's, moved to
// the view's centre, turned by its transform about it, and moved back by the bounds'
// centre. False when that matrix cannot be drawn with: not finite, or degenerate
// (a scale of 0, or one so extreme that its inverse is not finite), which leaves
// nothing of the view on screen. The matrix is checked before cairo sees it, since
// a context handed a matrix it cannot invert stops drawing for good.
bool view_matrix(cairo_t* cr, const uikit_control::Presentation& shown, cairo_matrix_t* out) {
    const CGAffineTransform& t = shown.transform;
    const CGRect& b = shown.bounds;
    cairo_matrix_t m, step;
    cairo_get_matrix(cr, &m);
    cairo_matrix_init_translate(&step, shown.center.x, shown.center.y);
    cairo_matrix_multiply(&m, &step, &m);
    cairo_matrix_init(&step, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_matrix_multiply(&m, &step, &m);
    cairo_matrix_init_translate(&step, -(b.origin.x + b.size.width / 2), -(b.origin.y + b.size.height / 2));
    cairo_matrix_multiply(&m, &step, &m);
    // Cairo's own test of a matrix it is handed: a determinant finite and not 0.
    const double det = m.xx * m.yy - m.yx * m.xy;
    if (!std::isfinite(det) || det == 0) return false;
    cairo_matrix_t inverse = m;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return false;
    for (const cairo_matrix_t* check : {&m, &inverse})
        for (double v : {check->xx, check->yx, check->xy, check->yy, check->x0, check->y0})
            if (!std::isfinite(v)) return false;
    *out = m;
    return true;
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

void ViewPainter::paint_content(cairo_t* cr, UIView* view, const uikit_control::ViewInfo& info, CGRect bounds,
                                double radius) {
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
    m_hosts.paint(cr, view, bounds, radius);
}

void ViewPainter::paint(cairo_t* cr, UIView* view, int depth) {
    if (!view || depth > max_depth) return;
    const uikit_control::ViewInfo info = uikit_control::view_info(view);
    if (info.hidden) return;
    const uikit_control::Presentation shown = uikit_control::presentation(view, m_time);
    const double alpha = std::isfinite(shown.alpha) ? std::min(shown.alpha, 1.0) : 0.0;
    if (alpha <= 0) return;
    cairo_matrix_t matrix;
    if (!view_matrix(cr, shown, &matrix)) return;

    const CGRect bounds = shown.bounds;
    cairo_save(cr);
    cairo_set_matrix(cr, &matrix);

    const bool grouped = alpha < 1;
    if (grouped) cairo_push_group(cr);

    const double radius = std::max(0.0, shown.corner_radius);
    if (shown.background_color) fill_rounded_rect(cr, bounds, radius, *shown.background_color);

    // A view that clips shows nothing outside its bounds: with no area, or off the
    // clip, none of its content or subviews is traced.
    const bool clips = info.clips_to_bounds;
    if (!clips || may_show(cr, bounds)) {
        if (clips) {
            cairo_save(cr);
            rounded_rect_path(cr, bounds, radius);
            cairo_clip(cr);
        }
        paint_content(cr, view, info, bounds, radius);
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
