#pragma once

// HostPainter: the live content of the home screen's layer-host views and the
// pictures on its switcher cards. It reads what a view shows through the home
// screen's read-out API (no messages) and draws it in the view's own coordinates:
// an app layer as the app's face at the scene's current size (kept as an image
// between frames, face_cache.h) (width and height
// exchanged for landscape orientations, as the window layout does), anchored at the
// view's origin and not cut to the view's bounds; a keyboard layer at the bottom of
// the view; an external layer as a panel inside it; a card as its app's whole face
// shrunk to fit the card, inside its rounded corners. A layer whose scene has gone
// shows nothing. Main thread only.

#include <cairo.h>

#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/UIView.h"
#include "app_face.h"
#include "face_cache.h"
#include "springboard/device_readout.h"
#include "text_painter.h"

namespace render {

// Where a view's hosted content draws, in the view's own coordinates: the extent it
// may reach (an app layer's face is not cut to the bounds), and the part it fills
// opaquely, if any (an app layer's face).
struct HostedArea {
    CGRect extent{};
    std::optional<CGRect> opaque;
};

class HostPainter {
public:
    // Faces are kept as images up to `kept_face_pixels` pixels (face_cache.h).
    explicit HostPainter(TextPainter& text, double kept_face_pixels = FaceCache::default_kept_pixels)
        : m_text(text), m_faces(kept_face_pixels) {}

    // Each frame reads the apps' display names once, at first need; app faces the
    // frame before did not show are let go.
    void begin_frame() {
        m_apps_read = false;
        m_faces.begin_frame();
    }

    // Draws the view's hosted content, `bounds` being its bounds and `radius` its
    // corner radius; false when the view is no layer-host view or card.
    bool paint(cairo_t* cr, UIView* view, CGRect bounds, double radius);

    // What paint() would cover; nothing for a view that is no layer-host view or
    // card, or shows nothing.
    std::optional<HostedArea> area(UIView* view, CGRect bounds);

    const FaceCache& faces() const { return m_faces; }

private:
    void paint_card(cairo_t* cr, const springboard::CardPicture& picture, CGRect bounds, double radius);
    bool may_host(Class cls);
    AppLook look(const std::string& bundle_identifier);

    TextPainter& m_text;
    FaceCache m_faces;
    std::unordered_map<Class, bool> m_host_classes;
    std::map<std::string, std::string> m_names;
    bool m_apps_read = false;
};

}  // namespace render
