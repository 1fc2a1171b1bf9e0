#pragma once

// Helpers for the renderer's cases: view trees made with UIKit messages on a small
// screen, frames drawn without a backdrop (so that "nothing drawn" reads as a
// transparent pixel), and pixel checks with a tolerance for anti-aliasing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Foundation/Foundation.h"
#include "UIKit/UIKit.h"
#include "UIKit/uikit_control.h"
#include "dispatch/dispatch_control.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "objc/runtime.h"
#include "render/screen_renderer.h"
#include "springboard/device_readout.h"

namespace render_test {

using namespace objc;
using namespace objc::literals;
using render::Frame;
using render::Pixel;

inline Class cls(const char* name) { return objc_getClass(name); }

inline UIView* as_view(id view) { return static_cast<UIView*>(view); }

inline Ref<> make_view(const char* class_name, CGRect frame) {
    return adopt(send<id>(send<id>(cls(class_name), "alloc"_sel), "initWithFrame:"_sel, frame));
}
inline Ref<> make_view(CGRect frame) { return make_view("UIView", frame); }

// A visible window covering `frame` of the screen, with no background.
inline Ref<> make_window(CGRect frame, double level = 0) {
    Ref<> window = make_view("UIWindow", frame);
    send(window, "setWindowLevel:"_sel, level);
    send(window, "setHidden:"_sel, NO);
    return window;
}

inline void add(id parent, id child) { send(parent, "addSubview:"_sel, child); }

inline id color(double r, double g, double b, double a = 1) {
    return send<id>(cls("UIColor"), "colorWithRed:green:blue:alpha:"_sel, r, g, b, a);
}
inline void set_background(id view, id c) { send(view, "setBackgroundColor:"_sel, c); }
inline id layer_of(id view) { return send<id>(view, "layer"_sel); }
inline void set_radius(id view, double radius) { send(layer_of(view), "setCornerRadius:"_sel, radius); }
inline void set_border(id view, double width, id c) {
    send(layer_of(view), "setBorderWidth:"_sel, width);
    send(layer_of(view), "setBorderColor:"_sel, send<id>(c, "CGColor"_sel));
}

inline void animate(double duration, Block<void()> animations, Block<void(BOOL)> completion = nullptr) {
    send(cls("UIView"), "animateWithDuration:delay:options:animations:completion:"_sel, duration, 0.0, 0ul,
         std::move(animations), std::move(completion));
}

inline constexpr std::uint64_t ms = 1000000ull;

// Draws the screen at `scale` with nothing behind the windows.
inline Frame draw(double scale = 2) {
    render::ScreenRenderer renderer;
    render::RenderOptions options;
    options.scale = scale;
    options.backdrop = std::nullopt;
    std::optional<Frame> frame = renderer.render(options);
    if (!frame) {
        ADD_FAILURE() << "no frame";
        std::abort();
    }
    return std::move(*frame);
}

constexpr Pixel transparent{0, 0, 0, 0};
constexpr Pixel red{255, 0, 0, 255};
constexpr Pixel green{0, 255, 0, 255};
constexpr Pixel blue{0, 0, 255, 255};

inline std::string text(const Pixel& p) {
    return "(" + std::to_string(p.red) + ", " + std::to_string(p.green) + ", " + std::to_string(p.blue) + ", " +
           std::to_string(p.alpha) + ")";
}

// Within `tolerance` per channel.
inline ::testing::AssertionResult near(const Pixel& actual, const Pixel& expected, int tolerance = 2) {
    const int d[] = {actual.red - expected.red, actual.green - expected.green, actual.blue - expected.blue,
                     actual.alpha - expected.alpha};
    for (int v : d)
        if (std::abs(v) > tolerance)
            return ::testing::AssertionFailure() << text(actual) << " is not " << text(expected);
    return ::testing::AssertionSuccess();
}

// A colour as the pixel it draws, and an app's own colour (the home screen's, which
// its icon, card and face share) likewise.
inline Pixel pixel_of(const uikit_control::Rgba& c) {
    auto channel = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return Pixel{channel(c.red), channel(c.green), channel(c.blue), channel(c.alpha)};
}
inline uikit_control::Rgba rgba(const springboard::AppColor& c) { return {c.red, c.green, c.blue, 1}; }
inline Pixel app_pixel(const std::string& bundle_identifier) {
    return pixel_of(rgba(springboard::app_color(bundle_identifier)));
}

// The pixel under a screen point, in points.
inline Pixel at(const Frame& frame, double x, double y) { return frame.pixel_at_point(x, y); }

// Pixels of the rectangle (in points) whose alpha is above `threshold`.
inline int inked_pixels(const Frame& frame, CGRect points, int threshold = 40) {
    int count = 0;
    const double s = frame.scale();
    for (int y = static_cast<int>(points.origin.y * s);
         y < static_cast<int>((points.origin.y + points.size.height) * s); ++y)
        for (int x = static_cast<int>(points.origin.x * s);
             x < static_cast<int>((points.origin.x + points.size.width) * s); ++x)
            if (frame.pixel(x, y).alpha > threshold) ++count;
    return count;
}

}  // namespace render_test
