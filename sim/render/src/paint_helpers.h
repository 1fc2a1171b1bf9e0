#pragma once

// Small cairo helpers shared by the painters: filled rounded rectangles and colours
// clamped into range for drawing. Stateless; any thread.

#include <cairo.h>

#include "CoreGraphics/CoreGraphics.h"
#include "UIKit/uikit_control.h"
#include "visible_path.h"

namespace render {

// The colour with every component clamped to 0...1; a non-finite component reads 0.
uikit_control::Rgba clamped(const uikit_control::Rgba& color);
// Whether drawing the colour would change any pixel.
bool is_visible(const uikit_control::Rgba& color);
void set_source(cairo_t* cr, const uikit_control::Rgba& color);
// The same hue, lighter (amount > 0, towards white) or darker (amount < 0).
uikit_control::Rgba shaded(const uikit_control::Rgba& color, double amount);

void fill_rounded_rect(cairo_t* cr, CGRect rect, double radius, const uikit_control::Rgba& color);

}  // namespace render
