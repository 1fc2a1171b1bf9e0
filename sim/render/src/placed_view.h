#pragma once

// A view placed for drawing: its model and presentation values read once, and the
// device matrix of its bounds (its superview's, moved to the view's centre, turned
// by its transform about it, and moved back by the bounds' centre). Main thread only.

#include <cairo.h>

#include <optional>

#include "UIKit/UIView.h"
#include "UIKit/uikit_control.h"
#include "dispatch/dispatch.h"

namespace render {

struct PlacedView {
    UIView* view = nullptr;
    uikit_control::ViewInfo info;
    uikit_control::Presentation shown;
    cairo_matrix_t matrix{};
    double alpha = 1;  // at most 1, above 0
};

// The view placed under `parent` (the device matrix of its superview's bounds) at
// the clock time, or nothing when it shows nothing: hidden, transparent, or under a
// matrix cairo cannot draw with. Such a matrix is not finite, or degenerate (a scale
// of 0, or one so extreme that its inverse is not finite), and leaves nothing of the
// view on screen; it is caught here, since a context handed a matrix it cannot
// invert stops drawing for good.
std::optional<PlacedView> place_view(UIView* view, const cairo_matrix_t& parent, dispatch_time_t time);

}  // namespace render
