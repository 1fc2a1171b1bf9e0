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

// How far, in pixels, the matrix takes a rectangle of `size` from a rectangle with
// sides along the device's axes: 0 for scales, mirrors and quarter turns (a few
// 1e-14 for a quarter turn computed in floating point, whose cosine is 6e-17), more
// for any other turn or a shear.
double axis_slack(const cairo_matrix_t& m, CGSize size);
// The slack below which a matrix counts as keeping rectangles rectangles.
inline constexpr double max_axis_slack = 1e-3;

}  // namespace render
