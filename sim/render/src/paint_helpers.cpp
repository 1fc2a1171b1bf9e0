// Paths and colours for the painters.

#include "paint_helpers.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// std::clamp hands a NaN straight back, so isfinite is asked first. An infinite value therefore
// reads 0 too, not 1.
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
    // Moves each component a fraction of the way to 1 or to 0: from 0.4, an amount of 0.5 gives
    // 0.7 and -0.5 gives 0.2. An amount within -1...1 keeps the result in range.
    auto towards = [amount](double v) { return amount >= 0 ? v + (1 - v) * amount : v * (1 + amount); };
    return {towards(c.red), towards(c.green), towards(c.blue), c.alpha};
}

void fill_rounded_rect(cairo_t* cr, CGRect rect, double radius, const uikit_control::Rgba& color) {
    if (!has_area(rect) || !is_visible(color)) return;
    rounded_rect_path(cr, rect, radius);
    set_source(cr, color);
    cairo_fill(cr);
}

double axis_slack(const cairo_matrix_t& m, CGSize size) {
    const double w = std::fabs(size.width), h = std::fabs(size.height);
    // The first sum is 0 for a plain scale, the second for a quarter turn, so the smaller decides.
    // For 10x10, a scale of 2 gives min(0, 40) = 0, and a turn of 45 degrees about 14.1.
    return std::min(std::fabs(m.xy) * h + std::fabs(m.yx) * w, std::fabs(m.xx) * w + std::fabs(m.yy) * h);
}

}  // namespace render
