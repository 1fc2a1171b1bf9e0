#pragma once

// ScreenRenderer: draws the simulated device's screen as a person would see it.
//
// Every visible window is drawn, back to front by level and order, each view with
// UIKit's drawing model: its transform about its centre, background colour, layer
// corner radius, clipping to its bounds (rounded when the layer has a radius), the
// border inside its bounds above its content and subviews, alpha as group opacity;
// a hidden view is not drawn, nor its subviews. Labels show their text on one line
// (colour, size, weight; too long a text ends in an ellipsis), vertically centred
// and clipped to their bounds. Buttons show their current title. Layer-host views show
// their app live at the scene's current size, anchored at their origin: a face per
// app (its own colour from the bundle identifier, its display name, a status-bar
// strip, rows of placeholder content); keyboard layers show a keyboard at the bottom
// of the view, external layers a small floating panel.
//
// Values are the presentation values at the given clock time, so a frame taken
// while an animation runs shows its in-between state. Colour components outside
// 0...1 are clamped for drawing; the model keeps them. Drawing reads the model
// through UIKit's host-control API and the home screen's read-out, as an inspector
// would (the one message sent is UIButton's plain `buttonType` getter, for a title's
// colour), and changes nothing.
//
// Thread rule: main thread only, like UIKit. A renderer keeps caches of text
// layouts, so it is used by one thread; the frames it makes may travel.

#include <memory>
#include <optional>
#include <string>

#include "UIKit/uikit_control.h"
#include "dispatch/dispatch.h"
#include "render/frame.h"

typedef struct _cairo cairo_t;

namespace render {

struct RenderOptions {
    // Pixels per point.
    double scale = 2;
    // The clock time to show; nothing means the main queue's current time.
    std::optional<dispatch_time_t> time;
    // What shows where no window covers the screen; nothing leaves it transparent.
    std::optional<uikit_control::Rgba> backdrop = uikit_control::Rgba{0, 0, 0, 1};
};

// The largest scale a frame is drawn at.
inline constexpr double max_scale = 8;

// Nothing when `scale` can be drawn at (finite, above 0, at most max_scale);
// otherwise the reason, for a caller that reports it.
std::optional<std::string> scale_problem(double scale);

class ScreenRenderer {
public:
    ScreenRenderer();
    ~ScreenRenderer();
    ScreenRenderer(const ScreenRenderer&) = delete;
    ScreenRenderer& operator=(const ScreenRenderer&) = delete;

    // A new frame of the screen's size in points times the scale, drawn. Nothing
    // when scale_problem() objects to the scale, the screen has no area, or cairo
    // cannot make the image.
    std::optional<Frame> render(const RenderOptions& options = {});

    // Draws the screen into `cr`, whose user space is taken as screen points (the
    // caller sets the scale), for hosts that keep a surface of their own. The
    // context's state is as it was afterwards. The backdrop fills the screen's
    // bounds.
    void draw(cairo_t* cr, dispatch_time_t time, const std::optional<uikit_control::Rgba>& backdrop);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// Renders the screen with a renderer kept for the process (main thread only).
std::optional<Frame> render_screen(double scale = 2);

}  // namespace render
