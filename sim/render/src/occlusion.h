#pragma once

// Occlusion: what of a view's drawing the opaque parts drawn above it hide
// entirely, so that the painter need not draw it. Stacked app layers are the common
// case: each shows its app's whole, opaque face at the same place, and only the top
// one is seen; and the window's content area is filled with grey beneath the face
// that covers it.
//
// The test is made in device pixels and is conservative, so that leaving something
// out never changes a pixel. A cover is what a view fills opaquely and whole: its
// background (alpha 1, less its rounded corners: a rounded rectangle holds the
// rectangle inset by r(1 - 1/√2)) or its app's face, under a matrix that keeps
// rectangles rectangles, taken inward to whole pixels; a view with neither, drawn at
// alpha 1, covers what one of its subviews covers (within its bounds when it clips),
// a few levels down. A subview counts as hidden when every pixel it could touch
// within the clip (its bounds, the face of an app layer, and its subviews' extents
// unless it clips; taken outward) lies in the cover of one sibling above it; a view's
// background, when it lies in the cover of one of its subviews. A view whose extent
// cannot be bounded cheaply (a deep subtree, geometry that is not finite) is never
// hidden. Main thread only.

#include <cairo.h>

#include <optional>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "dispatch/dispatch.h"
#include "host_painter.h"
#include "placed_view.h"

namespace render {

// A rectangle of device pixels.
struct DeviceBox {
    double x0, y0, x1, y1;
};

class Occlusion {
public:
    Occlusion(HostPainter& hosts, dispatch_time_t time) : m_hosts(hosts), m_time(time) {}

    struct Plan {
        bool background_hidden = false;
        std::vector<bool> subview_hidden;  // for each subview, back to front
    };
    // What of `parent` and its placed subviews need not be drawn, within the current
    // clip of `cr` (before the parent clips to its bounds).
    Plan plan(cairo_t* cr, const PlacedView& parent, const std::vector<PlacedView>& subviews);

private:
    std::optional<DeviceBox> cover(const PlacedView& view, int depth);
    bool inside(const cairo_matrix_t& m, CGRect rect, const DeviceBox& limit) const;
    // Whether everything the view may draw lies within `limit`; `budget` counts
    // down the views looked at.
    bool within(const PlacedView& view, const DeviceBox& limit, int& budget, int depth);

    HostPainter& m_hosts;
    dispatch_time_t m_time;
    DeviceBox m_clip{};  // the clip's device extents, taken outward to whole pixels
};

}  // namespace render
