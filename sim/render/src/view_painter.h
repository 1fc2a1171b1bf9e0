#pragma once

// ViewPainter: draws one view and its subtree with UIKit's drawing model, into a
// cairo context whose user space is the view's superview's coordinates (the screen
// for a window). Order per view: background (rounded by the layer's radius), its
// own content (label text, button title, hosted app), the subviews (clipped to the
// bounds when the view clips), then the border inside the bounds; all of it at the
// view's alpha as one group. Geometry, alpha, colours, radius and border are the
// presentation values at the painter's time. A subview that an opaque sibling above
// it hides entirely is not drawn, nor a background that a subview hides
// (occlusion.h), which leaves every pixel as it would be. Main thread only.

#include <cairo.h>

#include <cstddef>

#include "UIKit/UIView.h"
#include "UIKit/uikit_control.h"
#include "dispatch/dispatch.h"
#include "host_painter.h"
#include "placed_view.h"
#include "text_painter.h"

namespace render {

class ViewPainter {
public:
    // Whether what occlusion hides is left out (the renderer's way), or everything
    // is drawn (to compare the pictures).
    enum class Hidden { left_out, drawn };

    ViewPainter(TextPainter& text, HostPainter& hosts, dispatch_time_t time, Hidden hidden = Hidden::left_out)
        : m_text(text), m_hosts(hosts), m_time(time), m_hidden(hidden) {}

    void paint(cairo_t* cr, UIView* view);

    // What the paints so far left out, hidden behind opaque drawing above it.
    struct LeftOut {
        std::size_t views = 0;
        std::size_t backgrounds = 0;
    };
    const LeftOut& left_out() const { return m_left_out; }

private:
    void paint(cairo_t* cr, const PlacedView& placed, int depth);
    void paint_content(cairo_t* cr, UIView* view, const uikit_control::ViewInfo& info, CGRect bounds, double radius);

    TextPainter& m_text;
    HostPainter& m_hosts;
    dispatch_time_t m_time;
    Hidden m_hidden;
    LeftOut m_left_out;
};

}  // namespace render
