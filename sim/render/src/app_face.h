#pragma once

// What a hosted app looks like on screen, drawn in the scene's own points: a face
// per app (its colour, a status-bar strip, its display name large, rows of
// placeholder content), a keyboard panel for keyboard layers and a small floating
// panel for external layers. An app's colour is the home screen's for it
// (springboard::app_color), the one its icon and card show. Main thread only.

#include <cairo.h>

#include <string>

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/uikit_control.h"
#include "text_painter.h"

namespace render {

struct AppLook {
    std::string display_name;
    uikit_control::Rgba color;
};

// The full face of the app laid out at `size`, its top-left corner at `origin`.
void draw_app_face(cairo_t* cr, TextPainter& text, const AppLook& app, CGPoint origin, CGSize size);
// A keyboard filling the lower part of `area`, as wide as it.
void draw_keyboard(cairo_t* cr, CGRect area);
// The small panel an external layer shows, placed within `area`.
void draw_external_panel(cairo_t* cr, TextPainter& text, const AppLook& app, CGRect area);

}  // namespace render
