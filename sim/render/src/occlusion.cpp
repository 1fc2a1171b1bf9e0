/*
 * Works out which sibling views, and whether their parent's background, can be left undrawn
 * because opaque content in front fills every pixel they could touch. plan() goes through the
 * siblings from front to back, collecting the boxes that cover() finds and testing each further
 * view against them with within(). Covers are rounded inward to whole pixels and extents outward,
 * so a doubtful case leaves the view drawn. Boxes are in device pixels, and plan() must set m_clip
 * before inside() uses it.
 */
#include "occlusion.h"

#include <algorithm>
#include <cmath>

#include "paint_helpers.h"

namespace render {

namespace {

// How far below a view the extent is followed, and how many views at most: past
// either, the view is taken to reach anywhere.
constexpr int max_extent_depth = 8;
constexpr int max_extent_views = 64;
// How far down a transparent view's cover is looked for.
constexpr int max_cover_depth = 3;

// The device box of a user-space rectangle.
DeviceBox device_box(const cairo_matrix_t& m, CGRect r) {
    // Starts inside out so that the first corner sets all four sides. Taking all four corners
    // keeps the box ordered when the matrix turns or mirrors.
    DeviceBox box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (double x : {r.origin.x, r.origin.x + r.size.width})
        for (double y : {r.origin.y, r.origin.y + r.size.height}) {
            double dx = x, dy = y;
            cairo_matrix_transform_point(&m, &dx, &dy);
            box = {std::min(box.x0, dx), std::min(box.y0, dy), std::max(box.x1, dx), std::max(box.y1, dy)};
        }
    return box;
}

// The pixels that the rectangle covers whole under the matrix, when the matrix keeps
// rectangles rectangles: its device box less the slack that a near-quarter turn
// leaves, taken inward.
std::optional<DeviceBox> covered_pixels(const cairo_matrix_t& m, CGRect r) {
    const double slack = axis_slack(m, r.size);
    // Written as a negation so that a NaN slack is refused too.
    if (!(slack <= max_axis_slack)) return std::nullopt;
    const DeviceBox b = device_box(m, r);
    // With no slack, a box from 10.2 to 50.7 covers pixels 11 to 50; one from 10.2 to 10.9 turns
    // inside out and is refused below.
    const DeviceBox box{std::ceil(b.x0 + slack), std::ceil(b.y0 + slack), std::floor(b.x1 - slack),
                        std::floor(b.y1 - slack)};
    if (!(box.x0 < box.x1 && box.y0 < box.y1)) return std::nullopt;
    return box;
}

bool contains(const DeviceBox& outer, const DeviceBox& inner) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}
double area(const DeviceBox& b) { return (b.x1 - b.x0) * (b.y1 - b.y0); }

}  // namespace

// Looks for an opaque box in turn in the view's background, its hosted face and its subviews. Any
// alpha below 1 rules out the whole subtree.
std::optional<DeviceBox> Occlusion::cover(const PlacedView& view, int depth) {
    if (view.alpha < 1) return std::nullopt;
    const CGRect bounds = view.shown.bounds;
    if (!has_area(bounds)) return std::nullopt;
    if (view.shown.background_color && clamped(*view.shown.background_color).alpha >= 1) {
        const double radius = std::clamp(view.shown.corner_radius, 0.0,
                                         std::min(bounds.size.width, bounds.size.height) / 2);
        // The arc's midpoint lies radius * (1 - 0.7071) in from both edges, so a rectangle inset
        // by that much just fits the rounded corners: radius 20 gives about 5.86.
        const double inset = radius * (1 - M_SQRT1_2);
        return covered_pixels(view.matrix, CGRectInset(bounds, inset, inset));
    }
    if (const std::optional<HostedArea> hosted = m_hosts.area(view.view, bounds); hosted && hosted->opaque) {
        // A hosted face may reach past the view's bounds, and counts there only if the view does
        // not clip.
        const CGRect face = view.info.clips_to_bounds ? CGRectIntersection(*hosted->opaque, bounds) : *hosted->opaque;
        return has_area(face) ? covered_pixels(view.matrix, face) : std::nullopt;
    }
    if (depth >= max_cover_depth) return std::nullopt;
    // A transparent view: what its subviews cover, within its bounds if it clips.
    std::optional<DeviceBox> within_bounds;
    if (view.info.clips_to_bounds && !(within_bounds = covered_pixels(view.matrix, bounds))) return std::nullopt;
    std::optional<DeviceBox> largest;
    for (UIView* subview : view.info.subviews) {
        const std::optional<PlacedView> placed = place_view(subview, view.matrix, m_time);
        std::optional<DeviceBox> box = placed ? cover(*placed, depth + 1) : std::nullopt;
        if (box && within_bounds)
            box = DeviceBox{std::max(box->x0, within_bounds->x0), std::max(box->y0, within_bounds->y0),
                            std::min(box->x1, within_bounds->x1), std::min(box->y1, within_bounds->y1)};
        // Boxes are not joined: two opaque halves side by side yield just one of them, the larger.
        if (box && box->x0 < box->x1 && box->y0 < box->y1 && (!largest || area(*box) > area(*largest))) largest = box;
    }
    return largest;
}

// The pixels a rectangle may touch within the clip, taken outward, lie in `limit`.
bool Occlusion::inside(const cairo_matrix_t& m, CGRect r, const DeviceBox& limit) const {
    if (!has_area(r)) return true;
    const DeviceBox c = device_box(m, r);
    const DeviceBox touched{std::max(std::floor(c.x0), m_clip.x0), std::max(std::floor(c.y0), m_clip.y0),
                            std::min(std::ceil(c.x1), m_clip.x1), std::min(std::ceil(c.y1), m_clip.y1)};
    // Nothing left within the clip counts as inside, since there is nothing to draw.
    return !(touched.x0 < touched.x1 && touched.y0 < touched.y1) || contains(limit, touched);
}

// Tells whether all that the view and its subviews may draw lies in `limit`. The budget is shared
// by the whole recursion, and running out answers false, which keeps the view drawn.
bool Occlusion::within(const PlacedView& view, const DeviceBox& limit, int& budget, int depth) {
    if (--budget < 0 || depth > max_extent_depth) return false;
    const CGRect bounds = view.shown.bounds;
    // One infinite or NaN term makes the sum non-finite, so a single test serves all four numbers.
    if (!std::isfinite(bounds.origin.x + bounds.size.width + bounds.origin.y + bounds.size.height)) return false;
    if (!inside(view.matrix, bounds, limit)) return false;
    if (const std::optional<HostedArea> hosted = m_hosts.area(view.view, bounds);
        hosted && !inside(view.matrix, hosted->extent, limit))
        return false;
    // Subviews cannot draw past bounds already found to fit, so they need no walk.
    if (view.info.clips_to_bounds) return true;
    for (UIView* subview : view.info.subviews) {
        const std::optional<PlacedView> placed = place_view(subview, view.matrix, m_time);
        if (placed && !within(*placed, limit, budget, depth + 1)) return false;
    }
    return true;
}

Occlusion::Plan Occlusion::plan(cairo_t* cr, const PlacedView& parent, const std::vector<PlacedView>& subviews) {
    Plan plan;
    plan.subview_hidden.assign(subviews.size(), false);
    if (subviews.empty()) return plan;
    cairo_save(cr);
    // Clip extents come in user space; under the identity matrix they are device pixels, like the
    // boxes.
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &m_clip.x0, &m_clip.y0, &m_clip.x1, &m_clip.y1);
    cairo_restore(cr);
    m_clip = {std::floor(m_clip.x0), std::floor(m_clip.y0), std::ceil(m_clip.x1), std::ceil(m_clip.y1)};

    std::vector<DeviceBox> covers;
    // Later subviews are drawn over earlier ones, so going backwards means `covers` holds only
    // boxes in front of the view being tested.
    for (std::size_t i = subviews.size(); i-- > 0;) {
        const PlacedView& view = subviews[i];
        for (const DeviceBox& limit : covers) {
            int budget = max_extent_views;
            // The view must fit in one cover by itself; a view hidden only by two covers together
            // is still drawn.
            if (within(view, limit, budget, 0)) {
                plan.subview_hidden[i] = true;
                break;
            }
        }
        // A hidden view's own cover would lie within the one hiding it, so it is not collected.
        if (plan.subview_hidden[i]) continue;
        if (std::optional<DeviceBox> box = cover(view, 0)) covers.push_back(*box);
    }
    // The background alone: the parent's own content and border are drawn as ever.
    if (parent.shown.background_color)
        for (const DeviceBox& limit : covers)
            if (inside(parent.matrix, parent.shown.bounds, limit)) {
                plan.background_hidden = true;
                break;
            }
    return plan;
}

}  // namespace render
