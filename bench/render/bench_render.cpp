// A screen with four floating-window-like view trees (title bar, three round
// buttons, a stretch handle, a title label, a content area holding a scaled
// 390 x 844 host-like view) drawn at scale 2, beside a plain cairo frame of the same
// size that fills the same rounded rectangles directly. The goal: the screen at
// most 1.5 times the plain frame. PNG encoding is measured on its own.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Foundation/Foundation.h"
#include "UIKit/UIKit.h"
#include "UIKit/uikit_control.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "objc/runtime.h"
#include "render/screen_renderer.h"

using namespace objc;
using namespace objc::literals;

namespace {

constexpr double scale = 2;
constexpr CGSize screen{390, 844};

struct Shape {
    CGRect rect;  // screen points
    double radius;
    double r, g, b;
};

// The four windows' geometry, shared by both frames.
CGRect window_frame(int i) { return CGRectMake(10 + 40 * i, 60 + 150 * i, 195, 448); }
constexpr double title_height = 26;
const CGRect button_frames[] = {{{5, 5}, {16, 16}}, {{42, 5}, {16, 16}}, {{61, 5}, {16, 16}}};
const CGRect stretch_frame{{80, 5}, {16, 16}};

Ref<> make_view(const char* class_name, CGRect frame) {
    return adopt(send<id>(send<id>(objc_getClass(class_name), "alloc"_sel), "initWithFrame:"_sel, frame));
}
id color(double r, double g, double b) {
    return send<id>(objc_getClass("UIColor"), "colorWithRed:green:blue:alpha:"_sel, r, g, b, 1.0);
}
void fill(id view, double r, double g, double b) { send(view, "setBackgroundColor:"_sel, color(r, g, b)); }
void radius(id view, double value) { send(send<id>(view, "layer"_sel), "setCornerRadius:"_sel, value); }

struct Screen {
    std::vector<Ref<>> keep;

    Screen() {
        uikit_control::set_screen_size(screen);
        Ref<> home = make_view("UIWindow", CGRectMake(0, 0, screen.width, screen.height));
        fill(home, 0.11, 0.17, 0.30);
        send(home, "setHidden:"_sel, NO);
        Ref<> overlay = make_view("UIWindow", CGRectMake(0, 0, screen.width, screen.height));
        send(overlay, "setWindowLevel:"_sel, 9999.0);
        send(overlay, "setHidden:"_sel, NO);
        keep = {home, overlay};
        for (int i = 0; i < 4; ++i) add_window(overlay, window_frame(i));
    }

    void add_window(id overlay, CGRect frame) {
        Ref<> window = make_view("UIView", frame);
        radius(window, 5);
        send(window, "setClipsToBounds:"_sel, YES);
        Ref<> main_view =
            make_view("UIView", CGRectMake(0, title_height, frame.size.width, frame.size.height - title_height));
        fill(main_view, 1.0 / 3, 1.0 / 3, 1.0 / 3);
        send(main_view, "setClipsToBounds:"_sel, YES);
        Ref<> host = make_view("UIView", CGRectZero);
        send(host, "setTransform:"_sel, CGAffineTransformMakeScale(0.5, 0.5));
        send(host, "setFrame:"_sel, CGRectMake(0, 0, 195, 422));
        fill(host, 0.93, 0.31, 0.24);
        send(main_view, "addSubview:"_sel, host.get());
        Ref<> bar = make_view("UIView", CGRectMake(0, 0, frame.size.width, title_height));
        fill(bar, 0.93, 0.93, 0.95);
        Ref<> stretch = make_view("UIButton", CGRectMake(stretch_frame.origin.x + 95, 5, 16, 16));
        fill(stretch, 0.33, 0.55, 0.96);
        radius(stretch, 4);
        send(bar, "addSubview:"_sel, stretch.get());
        const double colors[][3] = {{0.96, 0.36, 0.33}, {0.99, 0.74, 0.18}, {0.18, 0.79, 0.25}};
        for (int b = 0; b < 3; ++b) {
            CGRect f = button_frames[b];
            if (b > 0) f.origin.x += 95;
            Ref<> button = make_view("UIButton", f);
            fill(button, colors[b][0], colors[b][1], colors[b][2]);
            radius(button, 8);
            send(bar, "addSubview:"_sel, button.get());
        }
        Ref<> label = make_view("UILabel", CGRectMake(24, 0, 131, title_height));
        send(label, "setText:"_sel, ns::string("Notes").get());
        send(label, "setFont:"_sel, send<id>(objc_getClass("UIFont"), "systemFontOfSize:weight:"_sel, 13.0, 1.0));
        send(bar, "addSubview:"_sel, label.get());
        send(window, "addSubview:"_sel, main_view.get());
        send(window, "addSubview:"_sel, bar.get());
        send(overlay, "addSubview:"_sel, window.get());
        keep.push_back(window);
    }
};

// The same shapes, filled straight into a surface: the background, and per window
// the title bar, three buttons, the stretch handle, the content area and the
// host's area, each a rounded rectangle.
std::vector<Shape> plain_shapes() {
    std::vector<Shape> shapes{{CGRectMake(0, 0, screen.width, screen.height), 0, 0.11, 0.17, 0.30}};
    for (int i = 0; i < 4; ++i) {
        const CGRect w = window_frame(i);
        auto at = [&](CGRect r) {
            return CGRectMake(w.origin.x + r.origin.x, w.origin.y + r.origin.y, r.size.width, r.size.height);
        };
        shapes.push_back({at(CGRectMake(0, 0, w.size.width, title_height)), 5, 0.93, 0.93, 0.95});
        shapes.push_back({at(CGRectMake(0, title_height, w.size.width, w.size.height - title_height)), 5, 1.0 / 3,
                          1.0 / 3, 1.0 / 3});
        shapes.push_back({at(CGRectMake(0, title_height, 195, 422)), 5, 0.93, 0.31, 0.24});
        shapes.push_back({at(CGRectMake(stretch_frame.origin.x + 95, 5, 16, 16)), 4, 0.33, 0.55, 0.96});
        shapes.push_back({at(button_frames[0]), 8, 0.96, 0.36, 0.33});
        shapes.push_back({at(CGRectMake(42 + 95, 5, 16, 16)), 8, 0.99, 0.74, 0.18});
        shapes.push_back({at(CGRectMake(61 + 95, 5, 16, 16)), 8, 0.18, 0.79, 0.25});
    }
    return shapes;
}

void rounded(cairo_t* cr, const CGRect& r, double radius) {
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    if (radius <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void BM_PlainCairoFrame(benchmark::State& state) {
    const std::vector<Shape> shapes = plain_shapes();
    for (auto _ : state) {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(screen.width * scale), int(screen.height * scale));
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        for (const Shape& s : shapes) {
            rounded(cr, s.rect, s.radius);
            cairo_set_source_rgb(cr, s.r, s.g, s.b);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_surface_destroy(surface);
    }
    state.counters["shapes"] = double(shapes.size());
}
BENCHMARK(BM_PlainCairoFrame)->Unit(benchmark::kMillisecond);

Screen& the_screen() {
    static Screen* screen_trees = new Screen;
    return *screen_trees;
}

void BM_RenderScreen(benchmark::State& state) {
    the_screen();
    render::ScreenRenderer renderer;
    render::RenderOptions options;
    options.scale = scale;
    for (auto _ : state) {
        std::optional<render::Frame> frame = renderer.render(options);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_RenderScreen)->Unit(benchmark::kMillisecond);

void BM_WritePng(benchmark::State& state) {
    the_screen();
    std::optional<render::Frame> frame = render::render_screen(scale);
    const std::string path = "/tmp/bench_render_" + std::to_string(::getpid()) + ".png";
    for (auto _ : state) benchmark::DoNotOptimize(render::write_png(*frame, path));
    std::remove(path.c_str());
}
BENCHMARK(BM_WritePng)->Unit(benchmark::kMillisecond);

}  // namespace
