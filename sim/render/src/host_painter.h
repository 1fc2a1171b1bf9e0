#pragma once

// HostPainter: the live content of the home screen's layer-host views and the
// pictures on its switcher cards. It reads what a view shows through the home
// screen's read-out API (no messages) and draws it in the view's own coordinates:
// an app layer as the app's face at the scene's current size (width and height
// exchanged for landscape orientations, as the window layout does), anchored at the
// view's origin and not cut to the view's bounds; a keyboard layer at the bottom of
// the view; an external layer as a panel inside it; a card as its app's whole face
// shrunk to fit the card, inside its rounded corners. A layer whose scene has gone
// shows nothing. Main thread only.

#include <cairo.h>

#include <map>
#include <string>
#include <unordered_map>

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/UIView.h"
#include "app_face.h"
#include "springboard/device_readout.h"
#include "text_painter.h"

namespace render {

class HostPainter {
public:
    explicit HostPainter(TextPainter& text) : m_text(text) {}

    // Each frame reads the apps' display names once, at first need.
    void begin_frame() { m_apps_read = false; }

    // Draws the view's hosted content, `bounds` being its bounds and `radius` its
    // corner radius; false when the view is no layer-host view or card.
    bool paint(cairo_t* cr, UIView* view, CGRect bounds, double radius);

private:
    void paint_card(cairo_t* cr, const springboard::CardPicture& picture, CGRect bounds, double radius);
    bool may_host(Class cls);
    AppLook look(const std::string& bundle_identifier);

    TextPainter& m_text;
    std::unordered_map<Class, bool> m_host_classes;
    std::map<std::string, std::string> m_names;
    bool m_apps_read = false;
};

}  // namespace render
