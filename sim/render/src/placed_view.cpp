/*
 * Gathers what is needed to draw one view under its superview's matrix, or turns the view away.
 * The cheap tests on the view and its alpha come before any matrix work. The finished matrix is
 * handed out only once it and its inverse prove finite.
 */
#include "placed_view.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

bool drawable(const cairo_matrix_t& m) {
    // Cairo's own test of a matrix it is handed: a determinant finite and not 0.
    const double det = m.xx * m.yy - m.yx * m.xy;
    if (!std::isfinite(det) || det == 0) return false;
    cairo_matrix_t inverse = m;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return false;
    // A finite determinant says nothing of the translation, nor of overflow in the inverse, so the
    // entries of both are looked at.
    for (const cairo_matrix_t* check : {&m, static_cast<const cairo_matrix_t*>(&inverse)})
        for (double v : {check->xx, check->yx, check->xy, check->yy, check->x0, check->y0})
            if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

std::optional<PlacedView> place_view(UIView* view, const cairo_matrix_t& parent, dispatch_time_t time) {
    if (!view) return std::nullopt;
    PlacedView placed;
    placed.view = view;
    placed.info = uikit_control::view_info(view);
    if (placed.info.hidden) return std::nullopt;
    placed.shown = uikit_control::presentation(view, time);
    const uikit_control::Presentation& shown = placed.shown;
    placed.alpha = std::isfinite(shown.alpha) ? std::min(shown.alpha, 1.0) : 0.0;
    if (placed.alpha <= 0) return std::nullopt;

    const CGAffineTransform& t = shown.transform;
    const CGRect& b = shown.bounds;
    cairo_matrix_t m = parent, step;
    cairo_matrix_init_translate(&step, shown.center.x, shown.center.y);
    // cairo_matrix_multiply applies its first operand first, so the steps are written in the
    // reverse of the order a point meets them. With bounds 100x50 at the origin, centre (200, 100)
    // and no transform, the corner (0, 0) goes to (-50, -25), then to (150, 75) in the superview.
    cairo_matrix_multiply(&m, &step, &m);
    cairo_matrix_init(&step, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_matrix_multiply(&m, &step, &m);
    cairo_matrix_init_translate(&step, -(b.origin.x + b.size.width / 2), -(b.origin.y + b.size.height / 2));
    cairo_matrix_multiply(&m, &step, &m);
    if (!drawable(m)) return std::nullopt;
    placed.matrix = m;
    return placed;
}

}  // namespace render
