// Rounded rectangles handed to cairo within what its fixed point and its arc
// flattening take. Most shapes take the first branch unchanged; the cut is for
// geometry far beyond the surface.

#include "visible_path.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace render {

namespace {

// Device coordinates that cairo takes without overflow, with a wide margin (its
// fixed point ends near 8.4 million).
constexpr double max_device_coordinate = 1 << 20;
// Corners up to this radius in pixels go to cairo_arc (a few dozen segments at
// most); a larger one is traced here, and only where it passes the clip.
constexpr double max_device_radius = 1 << 17;
// How far outside the clip a cut edge lies, in pixels, so that no anti-aliased
// edge of the cut reaches into the clip.
constexpr double cut_margin_pixels = 4;
// How far a traced corner may stray from the true arc, in pixels (cairo's own
// default tolerance), and the most segments it is given.
constexpr double tolerance_pixels = 0.1;
constexpr double max_corner_segments = 1024;
// Cairo's images end at this many pixels a side.
constexpr double max_frame_side = 32767;

struct Point {
    double x, y;
};
struct Box {
    double x0, y0, x1, y1;
};

// The largest factor by which the matrix stretches a length, from above (its
// Frobenius norm).
double stretch(const cairo_matrix_t& m) { return std::sqrt(m.xx * m.xx + m.yx * m.yx + m.xy * m.xy + m.yy * m.yy); }

bool within_device_bounds(const cairo_matrix_t& m, const Box& box) {
    for (double x : {box.x0, box.x1})
        for (double y : {box.y0, box.y1}) {
            double dx = x, dy = y;
            cairo_matrix_transform_point(&m, &dx, &dy);
            if (!(std::fabs(dx) <= max_device_coordinate && std::fabs(dy) <= max_device_coordinate)) return false;
        }
    return true;
}

// The clip's extents widened by the cut margin, in pixels, and in user space as
// the bounding box of that device rectangle taken back through the matrix.
struct ClipBox {
    Box device, user;
};
ClipBox clip_box(cairo_t* cr, const cairo_matrix_t& m) {
    ClipBox clip{};
    Box& d = clip.device;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &d.x0, &d.y0, &d.x1, &d.y1);
    cairo_restore(cr);
    d = {d.x0 - cut_margin_pixels, d.y0 - cut_margin_pixels, d.x1 + cut_margin_pixels, d.y1 + cut_margin_pixels};
    cairo_matrix_t inverse = m;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return clip;
    Box& u = clip.user;
    u = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (double x : {d.x0, d.x1})
        for (double y : {d.y0, d.y1}) {
            double ux = x, uy = y;
            cairo_matrix_transform_point(&inverse, &ux, &uy);
            u = {std::min(u.x0, ux), std::min(u.y0, uy), std::max(u.x1, ux), std::max(u.y1, uy)};
        }
    return clip;
}

// Adds a polygon given in device coordinates.
void device_polygon(cairo_t* cr, const std::vector<Point>& points) {
    if (points.size() < 3) return;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_move_to(cr, points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
    cairo_close_path(cr);
    cairo_restore(cr);
}

std::vector<Point> box_corners(const Box& b) { return {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}}; }

// The corners in path order, each with its arc's centre offset and first angle.
struct Corner {
    double sx, sy;  // which side: 0 for x0 / y0, 1 for x1 / y1
    double start;   // the arc's first angle; it turns a quarter clockwise
};
constexpr std::array<Corner, 4> corners{{
    {1, 0, -M_PI / 2},  // top right
    {1, 1, 0},          // bottom right
    {0, 1, M_PI / 2},   // bottom left
    {0, 0, M_PI},       // top left
}};

Point corner_point(const Box& r, const Corner& c) { return {c.sx ? r.x1 : r.x0, c.sy ? r.y1 : r.y0}; }
Point arc_centre(const Box& r, double radius, const Corner& c) {
    return {c.sx ? r.x1 - radius : r.x0 + radius, c.sy ? r.y1 - radius : r.y0 + radius};
}
Point on_circle(Point centre, double radius, double angle) {
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

double wrapped(double angle) { return std::remainder(angle, 2 * M_PI); }

// A corner larger than cairo can flatten, as a polyline that follows the arc where
// it passes the clip box. Elsewhere a chord or the square corner stands in: what
// either adds or removes lies inside the arc's own sector, away from the box.
void add_large_corner(std::vector<Point>& points, const Box& rect, double radius, const Corner& corner,
                      const Box& box, double tolerance) {
    const Point c = arc_centre(rect, radius, corner);
    const double nearest_x = std::clamp(c.x, box.x0, box.x1), nearest_y = std::clamp(c.y, box.y0, box.y1);
    const double near = std::hypot(nearest_x - c.x, nearest_y - c.y);
    double far = 0;
    for (double x : {box.x0, box.x1})
        for (double y : {box.y0, box.y1}) far = std::max(far, std::hypot(x - c.x, y - c.y));
    if (radius >= far) {  // the box lies inside the circle
        points.push_back(corner_point(rect, corner));
        return;
    }
    const double a0 = corner.start, a1 = corner.start + M_PI / 2;
    double from = a1, to = a0;  // the part of the arc within the box's angles; empty so far
    if (near == 0) {  // the centre lies in the box: all of the arc may pass it
        from = a0, to = a1;
    } else if (radius > near) {
        // The box's angles seen from the centre, about its middle's.
        // Less than half a turn, since the centre lies outside the box.
        const double mid = std::atan2((box.y0 + box.y1) / 2 - c.y, (box.x0 + box.x1) / 2 - c.x);
        double lo = M_PI, hi = -M_PI;
        for (double x : {box.x0, box.x1})
            for (double y : {box.y0, box.y1}) {
                const double d = wrapped(std::atan2(y - c.y, x - c.x) - mid);
                lo = std::min(lo, d), hi = std::max(hi, d);
            }
        const double s = wrapped(a0 - mid);
        for (double shift : {0.0, -2 * M_PI, 2 * M_PI}) {
            const double f = std::max(s + shift, lo), t = std::min(s + shift + M_PI / 2, hi);
            if (f < t) from = f - s - shift + a0, to = t - s - shift + a0;
        }
    }
    points.push_back(on_circle(c, radius, a0));
    if (from < to) {
        const double step = std::sqrt(8 * tolerance / radius);
        const double count = std::clamp(std::ceil((to - from) / step), 1.0, max_corner_segments);
        for (double i = 0; i <= count; ++i) points.push_back(on_circle(c, radius, from + (to - from) * i / count));
    }
    points.push_back(on_circle(c, radius, a1));
}

// Sutherland-Hodgman against one side of the box; the crossing is measured from the
// inside point, so a far outside point costs no precision near the box.
template <typename Inside, typename Cross>
std::vector<Point> cut_side(const std::vector<Point>& in, Inside inside, Cross cross) {
    std::vector<Point> out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Point& a = in[i];
        const Point& b = in[(i + 1) % in.size()];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) out.push_back(ia ? cross(a, b) : cross(b, a));
    }
    return out;
}

std::vector<Point> cut_to_box(std::vector<Point> p, const Box& box) {
    auto at_x = [](double x) {
        return [x](const Point& in, const Point& out) {
            return Point{x, in.y + (out.y - in.y) * ((x - in.x) / (out.x - in.x))};
        };
    };
    auto at_y = [](double y) {
        return [y](const Point& in, const Point& out) {
            return Point{in.x + (out.x - in.x) * ((y - in.y) / (out.y - in.y)), y};
        };
    };
    p = cut_side(p, [&](const Point& q) { return q.x >= box.x0; }, at_x(box.x0));
    p = cut_side(p, [&](const Point& q) { return q.x <= box.x1; }, at_x(box.x1));
    p = cut_side(p, [&](const Point& q) { return q.y >= box.y0; }, at_y(box.y0));
    p = cut_side(p, [&](const Point& q) { return q.y <= box.y1; }, at_y(box.y1));
    return p;
}

void plain_path(cairo_t* cr, const Box& r, double radius, const std::array<bool, 4>& round) {
    cairo_new_sub_path(cr);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (round[i]) {
            const Point c = arc_centre(r, radius, corners[i]);
            cairo_arc(cr, c.x, c.y, radius, corners[i].start, corners[i].start + M_PI / 2);
        } else {
            const Point p = corner_point(r, corners[i]);
            cairo_line_to(cr, p.x, p.y);
        }
    }
    cairo_close_path(cr);
}

// The shape cut to the clip box. A box within the shape's straight part is covered
// whole (also when, far out, the box has shrunk to a point in user space). A side
// whose corners lie wholly outside the box moves onto the box's edge, its corners
// squared, so what remains reaches at most a radius beyond the box. Corners too
// large for cairo_arc become a polygon, cut to the box in device space.
void cut_path(cairo_t* cr, Box r, double radius, const cairo_matrix_t& m) {
    const ClipBox clip = clip_box(cr, m);
    const Box& box = clip.user;
    if (r.x1 <= box.x0 || r.x0 >= box.x1 || r.y1 <= box.y0 || r.y0 >= box.y1) return;
    const bool in_x = box.x0 >= r.x0 && box.x1 <= r.x1, in_y = box.y0 >= r.y0 && box.y1 <= r.y1;
    const bool in_narrow_x = box.x0 >= r.x0 + radius && box.x1 <= r.x1 - radius;
    const bool in_narrow_y = box.y0 >= r.y0 + radius && box.y1 <= r.y1 - radius;
    if ((in_narrow_x && in_y) || (in_x && in_narrow_y)) {
        device_polygon(cr, box_corners(clip.device));
        return;
    }
    std::array<bool, 4> round;
    round.fill(radius > 0);
    if (r.x0 + radius < box.x0) r.x0 = box.x0, round[2] = round[3] = false;
    if (r.x1 - radius > box.x1) r.x1 = box.x1, round[0] = round[1] = false;
    if (r.y0 + radius < box.y0) r.y0 = box.y0, round[0] = round[3] = false;
    if (r.y1 - radius > box.y1) r.y1 = box.y1, round[1] = round[2] = false;
    const bool any_round = std::find(round.begin(), round.end(), true) != round.end();
    if (!any_round || radius * stretch(m) <= max_device_radius) {
        // Arcs of a side cut shorter than the radius reach past it, by a radius at
        // most. A matrix too skewed for that to stay in bounds draws nothing.
        const double pad = any_round ? radius : 0;
        const Box reach{r.x0 - pad, r.y0 - pad, r.x1 + pad, r.y1 + pad};
        if (within_device_bounds(m, reach)) plain_path(cr, r, radius, round);
        return;
    }
    std::vector<Point> points;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (round[i])
            add_large_corner(points, r, radius, corners[i], box, tolerance_pixels / stretch(m));
        else
            points.push_back(corner_point(r, corners[i]));
    }
    for (Point& p : points) cairo_matrix_transform_point(&m, &p.x, &p.y);
    device_polygon(cr, cut_to_box(std::move(points), clip.device));
}

}  // namespace

bool has_area(CGRect rect) {
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && std::isfinite(rect.size.width) &&
           std::isfinite(rect.size.height) && rect.size.width > 0 && rect.size.height > 0;
}

void rounded_rect_path(cairo_t* cr, CGRect rect, double radius) {
    if (!has_area(rect)) return;
    const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    // Past 2^53 a sum loses the size: the far sides are taken as they add up.
    const Box r{x, y, x + w, y + h};
    if (!(r.x1 > r.x0 && r.y1 > r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1)) return;
    const double rr = std::isfinite(radius) ? std::clamp(radius, 0.0, std::min(r.x1 - r.x0, r.y1 - r.y0) / 2) : 0.0;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const Box reach{r.x0, r.y0, r.x1, r.y1};
    if (within_device_bounds(m, reach) && rr * stretch(m) <= max_device_radius) {
        std::array<bool, 4> round;
        round.fill(rr > 0);
        plain_path(cr, r, rr, round);
        return;
    }
    cut_path(cr, r, rr, m);
}

bool may_show(cairo_t* cr, CGRect rect) {
    if (!has_area(rect)) return false;
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    return rect.origin.x < x1 && rect.origin.x + rect.size.width > x0 && rect.origin.y < y1 &&
           rect.origin.y + rect.size.height > y0;
}

}  // namespace render

namespace render {

bool fits_device(cairo_t* cr, CGRect rect, double extent) {
    if (!has_area(rect) || !std::isfinite(extent)) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const Box box{rect.origin.x, rect.origin.y, rect.origin.x + rect.size.width, rect.origin.y + rect.size.height};
    return within_device_bounds(m, box) && extent * stretch(m) <= max_frame_side;
}

}  // namespace render
