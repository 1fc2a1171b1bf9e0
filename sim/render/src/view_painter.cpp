// The drawing model of a view tree.

#include "view_painter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "objc/message.h"
#include "objc/runtime.h"
#include "occlusion.h"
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

void ViewPainter::paint(cairo_t* cr, UIView* view) {
    cairo_matrix_t parent;
    cairo_get_matrix(cr, &parent);
    if (const std::optional<PlacedView> placed = place_view(view, parent, m_time)) paint(cr, *placed, 0);
}

void ViewPainter::paint(cairo_t* cr, const PlacedView& placed, int depth) {
    if (depth > max_depth) return;
    const uikit_control::ViewInfo& info = placed.info;
    const uikit_control::Presentation& shown = placed.shown;
    const double alpha = placed.alpha;

    const CGRect bounds = shown.bounds;
    cairo_save(cr);
    cairo_set_matrix(cr, &placed.matrix);

    const bool grouped = alpha < 1;
    if (grouped) cairo_push_group(cr);

    std::vector<PlacedView> subviews;
    subviews.reserve(info.subviews.size());
    for (UIView* subview : info.subviews)
        if (std::optional<PlacedView> child = place_view(subview, placed.matrix, m_time))
            subviews.push_back(std::move(*child));
    Occlusion::Plan plan;
    if (m_hidden == Hidden::left_out) plan = Occlusion(m_hosts, m_time).plan(cr, placed, subviews);
    plan.subview_hidden.resize(subviews.size(), false);
    m_left_out.backgrounds += plan.background_hidden;
    m_left_out.views += std::size_t(std::count(plan.subview_hidden.begin(), plan.subview_hidden.end(), true));

    const double radius = std::max(0.0, shown.corner_radius);
    if (shown.background_color && !plan.background_hidden)
        fill_rounded_rect(cr, bounds, radius, *shown.background_color);

    // A view that clips shows nothing outside its bounds: with no area, or off the
    // clip, none of its content or subviews is traced.
    const bool clips = info.clips_to_bounds;
    if (!clips || may_show(cr, bounds)) {
        if (clips) {
            cairo_save(cr);
            rounded_rect_path(cr, bounds, radius);
            cairo_clip(cr);
        }
        paint_content(cr, placed.view, info, bounds, radius);
        for (std::size_t i = 0; i < subviews.size(); ++i)
            if (!plan.subview_hidden[i]) paint(cr, subviews[i], depth + 1);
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
