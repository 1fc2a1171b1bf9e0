// Paths and colours for the painters.

#include "paint_helpers.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

double unit(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

}  // namespace

uikit_control::Rgba clamped(const uikit_control::Rgba& color) {
    return {unit(color.red), unit(color.green), unit(color.blue), unit(color.alpha)};
}

bool is_visible(const uikit_control::Rgba& color) { return unit(color.alpha) > 0; }

void set_source(cairo_t* cr, const uikit_control::Rgba& color) {
    const uikit_control::Rgba c = clamped(color);
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

uikit_control::Rgba shaded(const uikit_control::Rgba& color, double amount) {
    const uikit_control::Rgba c = clamped(color);
    auto towards = [amount](double v) { return amount >= 0 ? v + (1 - v) * amount : v * (1 + amount); };
    return {towards(c.red), towards(c.green), towards(c.blue), c.alpha};
}

bool has_area(CGRect rect) {
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
           std::isfinite(rect.size.height) && rect.size.width > 0 && rect.size.height > 0;
}

void rounded_rect_path(cairo_t* cr, CGRect rect, double radius) {
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    const double r = std::isfinite(radius) ? std::clamp(radius, 0.0, std::min(w, h) / 2) : 0.0;
    if (r <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void fill_rounded_rect(cairo_t* cr, CGRect rect, double radius, const uikit_control::Rgba& color) {
    if (!has_area(rect) || !is_visible(color)) return;
    rounded_rect_path(cr, rect, radius);
    set_source(cr, color);
    cairo_fill(cr);
}

}  // namespace render
