#pragma once

// Paths cut to what can show. Cairo keeps device coordinates in 24.8 fixed point
// and flattens an arc into segments by its size in pixels, so a rectangle that is
// far off the surface, enormous, or rounded by an enormous radius would overflow or
// take unbounded time and memory to trace. These helpers hand cairo only the part
// of a shape near the current clip: a shape within ordinary bounds goes to cairo as
// it is, and anything else is cut to the clip's extents first, which leaves every
// pixel inside the clip as it would have been. Stateless; any thread.

#include <cairo.h>

#include "CoreGraphics/CoreGraphics.h"

namespace render {

// Whether the rectangle has a positive, finite area.
bool has_area(CGRect rect);

// Adds a closed rectangle with circular corners of `radius` (clamped to half the
// shorter side; 0 or below gives square corners) to the current path, cut to the
// clip. Adds nothing for a rectangle that has no finite area or lies outside the
// clip.
void rounded_rect_path(cairo_t* cr, CGRect rect, double radius);

// Whether any of `rect` (user space) lies inside the current clip's extents: false
// means nothing drawn within it can show.
bool may_show(cairo_t* cr, CGRect rect);

// Whether `rect` (user space) lies within the device coordinates cairo holds, and
// a length of `extent` in user space stays below the largest frame's side: what
// text and other shapes drawn without a cut need.
bool fits_device(cairo_t* cr, CGRect rect, double extent);

}  // namespace render
