// The frame model (centre, bounds and transform about the centre), its setters, and
// the coordinate conversion messages.

#include <cmath>
#include <cstdio>
#include <vector>

#include "UIKit/UIView.h"
#include "animator.h"
#include "constraint_solver.h"
#include "view_geometry.h"
#include "view_hierarchy.h"
#include "view_layout.h"

namespace uikit_impl {

namespace {

// Keeps a view's place as centre, bounds and transform, derives the frame from them and solves a
// given frame back into them. The setters refuse non-finite values, tell the animator the old and
// new value before writing, and drop the remembered exact frame when something it rests on
// changes. A bounds change is passed on to subviews, layout and constraints only once the state is
// written. Points are converted one superview step at a time, up to a common ancestor and down
// again.
bool is_linear_identity(const CGAffineTransform& t) { return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1; }

// One NaN or infinity would spread into every frame and conversion computed from it, so the
// setters check with these first.
bool finite(CGPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finite(CGRect r) { return finite(r.origin) && std::isfinite(r.size.width) && std::isfinite(r.size.height); }

std::string rect_text(CGRect r) {
    char text[160];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

// The selector is handed down through the setters, so a bad value is reported under the message
// that was sent: set_frame calls set_center, yet the text still says setFrame:.
[[noreturn]] void non_finite(id view, const char* selector, const std::string& value) {
    platform::fatal("UIKit", std::string("-[") + class_getName(object_getClass(view)) + " " + selector +
                                 "] given a non-finite value " + value);
}

}  // namespace

// The frame is the upright box around the transformed bounds. With no rotation or scale it is just
// the size placed about the centre plus the translation, which avoids needless rounding.
CGRect frame_from(CGPoint center, CGSize size, CGAffineTransform t) {
    if (is_linear_identity(t))
        return CGRectMake(center.x + t.tx - size.width / 2, center.y + t.ty - size.height / 2, size.width, size.height);
    // Each half extent adds up what the width and the height contribute along that axis. A 100 by
    // 40 view turned a quarter (a 0, b 1, c -1, d 0) gets half_w 20 and half_h 50, a box of 40 by
    // 100.
    const double half_w = (std::fabs(t.a) * size.width + std::fabs(t.c) * size.height) / 2;
    const double half_h = (std::fabs(t.b) * size.width + std::fabs(t.d) * size.height) / 2;
    return CGRectMake(center.x + t.tx - half_w, center.y + t.ty - half_h, 2 * half_w, 2 * half_h);
}

// The remembered rectangle comes first, because going through the centre and back can change the
// last digits and a frame should read back as it was set.
CGRect frame_of(const ViewState& state) {
    return state.exact_frame ? *state.exact_frame : frame_from(state.center, state.bounds.size, state.transform);
}

FrameSolution solve_frame(CGRect frame, CGSize current_size, CGAffineTransform t) {
    const double W = frame.size.width, H = frame.size.height;
    // The box is centred on the view's centre plus the translation, so the translation is taken
    // off again: the frame (10, 20, 100, 40) with tx 5 and ty 0 gives the centre (55, 40).
    const CGPoint center = CGPointMake(frame.origin.x + W / 2 - t.tx, frame.origin.y + H / 2 - t.ty);
    if (is_linear_identity(t)) return {center, CGSizeMake(W, H), true};
    const double a = std::fabs(t.a), b = std::fabs(t.b), c = std::fabs(t.c), d = std::fabs(t.d);
    // Pure scales and exact quarter turns solve without the determinant's rounding.
    if (b == 0 && c == 0 && a != 0 && d != 0) return {center, CGSizeMake(W / a, H / d), true};
    // In a quarter turn the width comes from the box's height and the height from its width: a box
    // of 40 by 100 with b and c of 1 gives a size of 100 by 40.
    if (a == 0 && d == 0 && b != 0 && c != 0) return {center, CGSizeMake(H / b, W / c), true};
    const double largest = std::max(std::max(a, b), std::max(c, d));
    const double determinant = a * d - b * c;
    // The limit is relative to the largest entry, so it works at any scale. At 45 degrees all four
    // entries are equal and every size with the same sum of width and height has the same box; no
    // single answer exists, so the present size is kept.
    if (largest == 0 || std::fabs(determinant) <= 1e-9 * largest * largest) return {center, current_size, false};
    // Solves a*w + c*h = W and b*w + d*h = H. At 30 degrees, with a and d about 0.866 and b and c
    // 0.5, the determinant is 0.5 and a box of 100 by 100 gives w and h of about 73.2.
    double w = (W * d - H * c) / determinant;
    double h = (H * a - W * b) / determinant;
    // A negative size cannot produce the box; rounding may leave a hair below zero.
    const double tolerance = 1e-9 * (W + H + 1);
    // Some boxes are too flat for the rotation. At 30 degrees a box of 100 by 10 would need a
    // height of about -82.7, so the size stays as it is and only the centre moves.
    if (w < -tolerance || h < -tolerance || !std::isfinite(w) || !std::isfinite(h))
        return {center, current_size, false};
    return {center, CGSizeMake(std::max(w, 0.0), std::max(h, 0.0)), true};
}

void set_center(id view, CGPoint center, const char* selector) {
    if (!finite(center)) non_finite(view, selector, "(" + std::to_string(center.x) + ", " + std::to_string(center.y) + ")");
    ViewState& state = view_state(view);
    // Recorded before the write, while the state still holds the old value.
    animator::record(view, animator::Property::center, state.center, center);
    // Setting the same centre again keeps the exact frame. Nothing is laid out here, as subviews
    // are placed relative to the bounds.
    if (center.x != state.center.x || center.y != state.center.y) state.exact_frame.reset();
    state.center = center;
}

namespace {

// Bounds change in two steps so that setFrame: can note its rectangle before the
// change reaches subviews, layout and constraints (which may move the view again).
CGRect apply_bounds(id view, CGRect bounds, const char* selector) {
    if (!finite(bounds)) non_finite(view, selector, rect_text(bounds));
    ViewState& state = view_state(view);
    const CGRect old = state.bounds;
    CGRect now = bounds;
    // Turns a negative size into the same area with a positive one: (0, 0, -10, 20) becomes (-10,
    // 0, 10, 20).
    if (now.size.width < 0 || now.size.height < 0) now = CGRectStandardize(now);
    animator::record(view, animator::Property::bounds, old, now);
    // Only the size counts here, because the frame does not depend on the bounds origin.
    if (old.size.width != now.size.width || old.size.height != now.size.height) state.exact_frame.reset();
    state.bounds = now;
    return old;
}

void bounds_changed(id view, CGRect old) {
    const ViewState& state = view_state(view);
    // A copy, so the tests below judge this change even if resizing the subviews leads to the
    // bounds being set again.
    const CGRect now = state.bounds;
    const bool size_changed = old.size.width != now.size.width || old.size.height != now.size.height;
    if (size_changed) {
        // The old size is needed to work out how far each subview's margins and size should
        // change.
        if (state.autoresizes_subviews) resize_subviews(view, old.size);
        objc::send(view, "setNeedsLayout"_sel);
    }
    // A moved origin also has the constraints solved, though it asks for no layout.
    if (size_changed || old.origin.x != now.origin.x || old.origin.y != now.origin.y) solve_constraints(view);
}

}  // namespace

void set_bounds(id view, CGRect bounds, const char* selector) { bounds_changed(view, apply_bounds(view, bounds, selector)); }

void set_frame(id view, CGRect frame, const char* selector) {
    if (!finite(frame)) non_finite(view, selector, rect_text(frame));
    // A frame given backwards is turned round first: (100, 100, -20, -30) becomes (80, 70, 20,
    // 30).
    const CGRect f = CGRectStandardize(frame);
    ViewState& state = view_state(view);
    const FrameSolution solution = solve_frame(f, state.bounds.size, state.transform);
    // Both this and apply_bounds may drop the exact frame, so it can only be stored after them.
    set_center(view, solution.center, selector);
    // The bounds origin is carried over, so setting the frame does not scroll the content.
    const CGRect old = apply_bounds(
        view, CGRectMake(state.bounds.origin.x, state.bounds.origin.y, solution.size.width, solution.size.height),
        selector);
    // An unsolved size leaves a box other than the one asked for.
    if (solution.solved) state.exact_frame = f;
    else state.exact_frame.reset();
    bounds_changed(view, old);
}

// Centre and bounds stay as they are; only the derived frame changes, so subviews need no
// resizing.
void set_transform(id view, CGAffineTransform transform) {
    const CGAffineTransform& t = transform;
    if (!std::isfinite(t.a) || !std::isfinite(t.b) || !std::isfinite(t.c) || !std::isfinite(t.d) ||
        !std::isfinite(t.tx) || !std::isfinite(t.ty))
        non_finite(view, "setTransform:", "transform");
    ViewState& state = view_state(view);
    animator::record(view, animator::Property::transform, state.transform, transform);
    if (!CGAffineTransformEqualToTransform(state.transform, transform)) state.exact_frame.reset();
    state.transform = transform;
}

CGPoint point_to_superview(const ViewState& state, CGPoint p) {
    const CGAffineTransform& t = state.transform;
    const CGRect& b = state.bounds;
    // The frame's origin already contains the translation, so it is not added again. With the
    // bounds origin at (0, 50) and the frame's at (10, 20), the point (5, 60) becomes (15, 30).
    if (is_linear_identity(t)) {
        const CGRect frame = frame_of(state);
        return CGPointMake(p.x - b.origin.x + frame.origin.x, p.y - b.origin.y + frame.origin.y);
    }
    // The transform acts about the middle of the bounds, so the point is measured from there
    // before it is applied, and the centre is added afterwards.
    const double vx = p.x - (b.origin.x + b.size.width / 2);
    const double vy = p.y - (b.origin.y + b.size.height / 2);
    return CGPointMake(t.a * vx + t.c * vy + t.tx + state.center.x, t.b * vx + t.d * vy + t.ty + state.center.y);
}

CGPoint point_from_superview(const ViewState& state, CGPoint q) {
    const CGAffineTransform& t = state.transform;
    const CGRect& b = state.bounds;
    if (is_linear_identity(t)) {
        const CGRect frame = frame_of(state);
        return CGPointMake(q.x - frame.origin.x + b.origin.x, q.y - frame.origin.y + b.origin.y);
    }
    const double determinant = t.a * t.d - t.b * t.c;
    // A view squashed to a line or a point has no way back from its superview. NaN compares false
    // with everything, so range tests on the result fail.
    if (determinant == 0 || !std::isfinite(determinant)) return CGPointMake(NAN, NAN);
    const double ux = q.x - state.center.x - t.tx;
    const double uy = q.y - state.center.y - t.ty;
    // Applies the inverse of the 2 by 2 part. For a 50 by 50 view scaled by 2 about (100, 100),
    // the point (120, 100) gives ux 20 and vx 10, which is (35, 25) inside the view.
    const double vx = (t.d * ux - t.c * uy) / determinant;
    const double vy = (t.a * uy - t.b * ux) / determinant;
    return CGPointMake(vx + b.origin.x + b.size.width / 2, vy + b.origin.y + b.size.height / 2);
}

namespace {

// Runs from the view itself to its root, and is empty for nil, which is how nil comes to mean the
// space above the roots.
std::vector<id> chain_of(id view) {
    std::vector<id> chain;
    for (id v = view; v; v = view_state(v).superview) chain.push_back(v);
    return chain;
}

}  // namespace

// Up from `from` to the lowest common ancestor, then down to `to`. Trees without a
// common ancestor meet in the space above their roots: the screen for windows.
CGPoint convert_point(CGPoint point, id from_view, id to_view) {
    if (from_view == to_view) return point;
    const std::vector<id> up = chain_of(from_view);
    const std::vector<id> down = chain_of(to_view);
    id common = nil;
    // The chain starts at the view, so the first match is the lowest common ancestor and no step
    // is taken further up than needed.
    for (id v : up)
        if (std::find(down.begin(), down.end(), v) != down.end()) {
            common = v;
            break;
        }
    CGPoint p = point;
    for (id v : up) {
        if (v == common) break;
        p = point_to_superview(view_state(v), p);
    }
    // The chain is walked backwards from just below the common ancestor. For label, box, window
    // with the window in common, box is entered first and then label. With nothing in common the
    // walk starts at the root itself.
    auto stop = common ? std::find(down.begin(), down.end(), common) : down.end();
    for (auto it = std::make_reverse_iterator(stop); it != down.rend(); ++it) p = point_from_superview(view_state(*it), p);
    return p;
}

CGRect convert_rect(CGRect rect, id from_view, id to_view) {
    // The null rectangle has an infinite origin, and computing with it would give NaN.
    if (CGRectIsNull(rect)) return CGRectNull;
    const CGRect r = CGRectStandardize(rect);
    // All four corners are converted because a rotation on the way can make any of them the
    // outermost. The result is the upright box around them: a 10 by 10 square seen through a 45
    // degree turn comes out about 14.1 wide.
    const CGPoint corners[] = {
        r.origin,
        CGPointMake(r.origin.x + r.size.width, r.origin.y),
        CGPointMake(r.origin.x, r.origin.y + r.size.height),
        CGPointMake(r.origin.x + r.size.width, r.origin.y + r.size.height),
    };
    double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    for (const CGPoint& corner : corners) {
        const CGPoint p = convert_point(corner, from_view, to_view);
        min_x = std::fmin(min_x, p.x);
        min_y = std::fmin(min_y, p.y);
        max_x = std::fmax(max_x, p.x);
        max_y = std::fmax(max_y, p.y);
    }
    return CGRectMake(min_x, min_y, max_x - min_x, max_y - min_y);
}

namespace {

// ---- Messages ------------------------------------------------------------

CGRect frame(id self, SEL) { return frame_of(view_state(self)); }
void set_frame_message(id self, SEL, CGRect value) { set_frame(self, value, "setFrame:"); }
CGRect bounds(id self, SEL) { return view_state(self).bounds; }
void set_bounds_message(id self, SEL, CGRect value) { set_bounds(self, value, "setBounds:"); }
CGPoint center(id self, SEL) { return view_state(self).center; }
void set_center_message(id self, SEL, CGPoint value) { set_center(self, value, "setCenter:"); }
CGAffineTransform transform(id self, SEL) { return view_state(self).transform; }
void set_transform_message(id self, SEL, CGAffineTransform value) { set_transform(self, value); }

// Nil names the receiver's window, or for a view in no window its topmost ancestor.
id other_or_base(id self, id other) { return other ? other : root_of(self); }

// With nil the result is in the root's own coordinates, not the screen's. In a window at (0, 100)
// with a plain subview at (10, 10), the subview's point (1, 1) becomes (11, 11), while
// convert_to_screen gives (11, 111).
CGPoint convert_point_to_view(id self, SEL, CGPoint point, id view) {
    return convert_point(point, self, other_or_base(self, view));
}
CGPoint convert_point_from_view(id self, SEL, CGPoint point, id view) {
    return convert_point(point, other_or_base(self, view), self);
}
CGRect convert_rect_to_view(id self, SEL, CGRect rect, id view) {
    return convert_rect(rect, self, other_or_base(self, view));
}
CGRect convert_rect_from_view(id self, SEL, CGRect rect, id view) {
    return convert_rect(rect, other_or_base(self, view), self);
}

}  // namespace

void install_view_geometry_methods(Class cls) {
    objc::add_method(cls, "frame"_sel, &frame);
    objc::add_method(cls, "setFrame:"_sel, &set_frame_message);
    objc::add_method(cls, "bounds"_sel, &bounds);
    objc::add_method(cls, "setBounds:"_sel, &set_bounds_message);
    objc::add_method(cls, "center"_sel, &center);
    objc::add_method(cls, "setCenter:"_sel, &set_center_message);
    objc::add_method(cls, "transform"_sel, &transform);
    objc::add_method(cls, "setTransform:"_sel, &set_transform_message);
    objc::add_method(cls, "convertPoint:toView:"_sel, &convert_point_to_view);
    objc::add_method(cls, "convertPoint:fromView:"_sel, &convert_point_from_view);
    objc::add_method(cls, "convertRect:toView:"_sel, &convert_rect_to_view);
    objc::add_method(cls, "convertRect:fromView:"_sel, &convert_rect_from_view);
}

}  // namespace uikit_impl
