#pragma once

// The geometry model of views: the frame derived from centre, bounds and transform,
// and the mapping between a view's own coordinates and its superview's. The setters
// here are the internal helpers behind the setter messages; they record changes
// made inside an animation block, resize subviews and solve constraints.
// Main thread only.

#include "CoreGraphics/CoreGraphics.h"
#include "view_state.h"

namespace uikit_impl {

CGRect frame_of(const ViewState& state);
// The frame the model would give with another centre, bounds or transform (used for
// presentation values).
CGRect frame_from(CGPoint center, CGSize size, CGAffineTransform transform);

// Centre and bounds size that make the transformed bounds' bounding box `frame`.
// When the size cannot be solved (singular, or negative), `solved` is false and
// `size` is the current size.
struct FrameSolution {
    CGPoint center;
    CGSize size;
    bool solved;
};
FrameSolution solve_frame(CGRect frame, CGSize current_size, CGAffineTransform transform);

void set_frame(id view, CGRect frame, const char* selector = "setFrame:");
void set_center(id view, CGPoint center, const char* selector = "setCenter:");
void set_bounds(id view, CGRect bounds, const char* selector = "setBounds:");
void set_transform(id view, CGAffineTransform transform);

// A point of the view's own (bounds) coordinates in its superview's coordinates
// (for a window, in screen coordinates), and back. A view whose transform cannot
// be inverted maps every point back to a point of no place (NaN).
CGPoint point_to_superview(const ViewState& state, CGPoint point);
CGPoint point_from_superview(const ViewState& state, CGPoint point);

// Converts between the coordinates of two views; nil stands for the screen.
CGPoint convert_point(CGPoint point, id from_view, id to_view);
CGRect convert_rect(CGRect rect, id from_view, id to_view);

}  // namespace uikit_impl
