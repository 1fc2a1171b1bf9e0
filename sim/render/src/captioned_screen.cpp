// The caption strip under a screen picture.

#include "render/captioned_screen.h"

#include <cairo.h>

#include <cmath>

#include "dispatch/dispatch_control.h"
#include "paint_helpers.h"
#include "text_painter.h"

namespace render {

namespace {

// Makes one image tall enough for the screen and the strip, lets the renderer draw the screen into
// its upper part, then paints the strip and its text below. Both share one context scaled to
// points, so the scale has to be set before either is drawn.
constexpr uikit_control::Rgba strip_color{0.11, 0.11, 0.13, 1};
constexpr uikit_control::Rgba text_color{0.95, 0.95, 0.97, 1};
constexpr double text_size = 12;
constexpr double inset = 8;

TextPainter& caption_painter() {
    static TextPainter* painter = new TextPainter;  // main thread only, kept for the process
    return *painter;
}

}  // namespace

std::optional<Frame> render_captioned(ScreenRenderer& renderer, const RenderOptions& options, const std::string& caption) {
    if (scale_problem(options.scale)) return std::nullopt;
    const CGRect screen = uikit_control::screen_bounds();
    // The small subtraction keeps rounding noise from adding a pixel: 100 points at scale 1.1 come
    // out just above 110, which ceil alone would make 111.
    const double w = std::ceil(screen.size.width * options.scale - 1e-9);
    const double h = std::ceil((screen.size.height + caption_height) * options.scale - 1e-9);
    // Written as a negated test so that NaN fails it too, and done before the casts, since
    // converting an out-of-range double to int is undefined.
    if (!(w >= 1 && h >= 1 && w <= 32767 && h <= 32767)) return std::nullopt;
    std::optional<Frame> frame = Frame::make(static_cast<int>(w), static_cast<int>(h), options.scale);
    if (!frame) return std::nullopt;
    cairo_t* cr = cairo_create(frame->surface());
    cairo_scale(cr, options.scale, options.scale);
    renderer.draw(cr, options.time.value_or(dispatch_control::now()), options.backdrop);
    const CGRect strip = CGRectMake(0, screen.size.height, screen.size.width, caption_height);
    // Painted after the screen, so it covers whatever a window draws below the screen's bottom
    // edge.
    fill_rounded_rect(cr, strip, 0, strip_color);
    TextStyle style;
    style.size = text_size;
    style.weight = 0.3;
    caption_painter().draw(cr, caption, style, CGRectInset(strip, inset, 0), text_color);
    cairo_destroy(cr);
    cairo_surface_flush(frame->surface());
    return frame;
}

}  // namespace render
