#pragma once

// ViewPainter: draws one view and its subtree with UIKit's drawing model, into a
// cairo context whose user space is the view's superview's coordinates (the screen
// for a window). Order per view: background (rounded by the layer's radius), its
// own content (label text, button title, hosted app), the subviews (clipped to the
// bounds when the view clips), then the border inside the bounds; all of it at the
// view's alpha as one group. Geometry, alpha, colours, radius and border are the
// presentation values at the painter's time. Main thread only.

#include <cairo.h>

#include "UIKit/UIView.h"
#include "UIKit/uikit_control.h"
#include "dispatch/dispatch.h"
#include "host_painter.h"
#include "text_painter.h"

namespace render {

class ViewPainter {
public:
    ViewPainter(TextPainter& text, HostPainter& hosts, dispatch_time_t time)
        : m_text(text), m_hosts(hosts), m_time(time) {}

    void paint(cairo_t* cr, UIView* view) { paint(cr, view, 0); }

private:
    void paint(cairo_t* cr, UIView* view, int depth);
    void paint_content(cairo_t* cr, UIView* view, const uikit_control::ViewInfo& info, CGRect bounds, double radius);

    TextPainter& m_text;
    HostPainter& m_hosts;
    dispatch_time_t m_time;
};

}  // namespace render
