// The screen: a backdrop, then every visible window back to front.

#include "render/screen_renderer.h"

#include <cairo.h>

#include <cmath>
#include <vector>

#include "dispatch/dispatch_control.h"
#include "host_painter.h"
#include "paint_helpers.h"
#include "text_painter.h"
#include "view_painter.h"

namespace render {

namespace {

// Whether the window hides everything beneath it: untransformed, opaque, square
// cornered and covering the screen. Filling a whole screen costs as much as the
// rest of a typical frame, so what it hides is not drawn.
bool covers_screen(UIWindow* window, CGRect screen, dispatch_time_t time) {
    const uikit_control::Presentation shown = uikit_control::presentation(window, time);
    const CGAffineTransform& t = shown.transform;
    // The comparison is exact because a wrong no only costs drawing time, while a wrong yes would
    // lose what shows beneath.
    if (!(t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1)) return false;
    if (shown.alpha < 1 || shown.corner_radius > 0 || !shown.background_color) return false;
    // Clamped as it is for painting, so an alpha that is not finite reads 0 and the window does
    // not count as opaque.
    if (clamped(*shown.background_color).alpha < 1) return false;
    return CGRectContainsRect(shown.frame, screen);
}

}  // namespace

// Keeps the text and host painters from one frame to the next; the ViewPainter is made anew for
// each draw, as it carries that frame's time.
class ScreenRenderer::Impl {
public:
    Impl() : m_hosts(m_text) {}

    void draw(cairo_t* cr, dispatch_time_t time, const std::optional<uikit_control::Rgba>& backdrop) {
        cairo_save(cr);
        const CGRect screen = uikit_control::screen_bounds();
        const std::vector<UIWindow*> windows = uikit_control::visible_windows();
        // Looks from the front for the topmost covering window and stops one past its index, or at
        // 0 when none covers. Of three windows with the middle one covering, first stops at 2 and
        // is lowered to 1, so windows 1 and 2 are painted.
        std::size_t first = windows.size();
        while (first > 0 && !covers_screen(windows[first - 1], screen, time)) --first;
        if (first == 0) {
            if (backdrop) fill_rounded_rect(cr, screen, 0, *backdrop);
        } else {
            --first;
        }
        m_hosts.begin_frame();
        ViewPainter painter(m_text, m_hosts, time);
        for (std::size_t i = first; i < windows.size(); ++i) painter.paint(cr, windows[i]);
        cairo_restore(cr);
    }

private:
    // Declared before m_hosts, which is constructed from it: members are built in this order and
    // destroyed in reverse.
    TextPainter m_text;
    HostPainter m_hosts;
};

std::optional<std::string> scale_problem(double scale) {
    if (!std::isfinite(scale) || scale <= 0) return "the scale must be a number above 0";
    if (scale > max_scale) return "the scale must be at most " + std::to_string(static_cast<int>(max_scale));
    return std::nullopt;
}

ScreenRenderer::ScreenRenderer() : m_impl(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr must see the whole type to delete it.
ScreenRenderer::~ScreenRenderer() = default;

std::optional<Frame> ScreenRenderer::render(const RenderOptions& options) {
    if (scale_problem(options.scale)) return std::nullopt;
    const CGRect screen = uikit_control::screen_bounds();
    // Rounding up gives a partly covered last pixel its own column, and the 1e-9 keeps
    // floating-point noise from adding one: 750.0000000001 gives 750, 750.5 gives 751.
    const double w = std::ceil(screen.size.width * options.scale - 1e-9);
    const double h = std::ceil(screen.size.height * options.scale - 1e-9);
    // Cairo's images end at 32767 pixels a side.
    if (!(w >= 1 && h >= 1 && w <= 32767 && h <= 32767)) return std::nullopt;
    std::optional<Frame> frame = Frame::make(static_cast<int>(w), static_cast<int>(h), options.scale);
    if (!frame) return std::nullopt;
    cairo_t* cr = cairo_create(frame->surface());
    cairo_scale(cr, options.scale, options.scale);
    m_impl->draw(cr, options.time.value_or(dispatch_control::now()), options.backdrop);
    cairo_destroy(cr);
    cairo_surface_flush(frame->surface());
    return frame;
}

void ScreenRenderer::draw(cairo_t* cr, dispatch_time_t time, const std::optional<uikit_control::Rgba>& backdrop) {
    if (cr) m_impl->draw(cr, time, backdrop);
}

std::optional<Frame> render_screen(double scale) {
    // Never deleted, so the painters' caches last across calls and no destructor runs at process
    // exit.
    static ScreenRenderer* renderer = new ScreenRenderer;
    RenderOptions options;
    options.scale = scale;
    return renderer->render(options);
}

}  // namespace render
