// The renderer on the real product screen: a booted phone (OS 15.0, both product
// libraries loaded) whose home screen shows its status bar, dock and icons, with four
// apps opened in floating windows from the switcher as a person does it (a long press
// on each card), each app with three app layers, the windows moved apart so that
// they overlap as windows do. Drawn at scale 2.
//
//   product_screen        one frame of that screen by a renderer that has drawn it
//                         before: the live device's case, where each frame follows
//                         the one before
//   product_screen_cold   the same frame by a new renderer each time (no text
//                         layouts or app faces kept), as a first screenshot is drawn
//   product_screen_dragged  a frame of the live device while a person drags a window:
//                         it moves by a fraction of a point between frames, so its
//                         app face is drawn anew at its new place within a pixel
//   product_screen_stretched  a frame while a person stretches a window: its app's
//                         scene has a new size in every frame, so its face is drawn
//                         anew at that size
//   plain_cairo_frame     the yardstick: every rectangle of that screen filled once,
//                         straight into a cairo image of the same size, with no view
//                         tree and no text. The rectangles are taken from the live
//                         screen once: each visible view's background (rounded by its
//                         corner radius) and each app layer's face (the scene's size at
//                         the host view's origin, in its app's colour), cut to the
//                         views that clip them, back to front
//   huge_geometry_screen  the product screen with a fifth window whose app's scene
//                         is 390 x 1e100 points, and a window of views enormous
//                         (1e300 wide), far (1e9 off screen) or rounded by a radius of
//                         1e12: geometry the renderer cuts to what shows
//   write_png             encoding one frame of the product screen as PNG, the part of
//                         a screenshot that is not drawing
//
// Goals (bench/report.sh prints them):
//   P6  product_screen <= 1.5 x plain_cairo_frame, and product_screen, _dragged and
//       _stretched each within 8 ms, the live device's frame budget
//   huge_geometry_screen within the same 8 ms: enormous or far geometry costs about
//       what an ordinary view does
//
// The device root lives in the temporary folder for the run and is removed at exit.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Foundation.h"
#include "UIKit/UIKit.h"
#include "UIKit/uikit_control.h"
#include "dispatch/dispatch_control.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "objc/runtime.h"
#include "render/screen_renderer.h"
#include "springboard/device.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"

namespace fs = std::filesystem;
using namespace objc;
using namespace objc::literals;

namespace {

constexpr double scale = 2;
constexpr int window_count = 4;
constexpr std::uint64_t ms = 1'000'000;
const char* const huge_app = "com.example.tall";

std::string bundle(int i) { return "com.example.app" + std::to_string(i); }

fs::path root_path() { return fs::temp_directory_path() / ("vantric-bench-render-" + std::to_string(::getpid())); }

// A filled rounded rectangle in screen points.
struct Shape {
    CGRect rect;
    double radius;
    uikit_control::Rgba color;
};

CGRect rect_through(const CGAffineTransform& m, CGRect r) { return CGRectApplyAffineTransform(r, m); }

// The matrix from the view's bounds to the screen, given its superview's.
CGAffineTransform view_to_screen(const CGAffineTransform& parent, const uikit_control::Presentation& shown) {
    const CGRect& b = shown.bounds;
    CGAffineTransform m = CGAffineTransformTranslate(parent, shown.center.x, shown.center.y);
    m = CGAffineTransformConcat(shown.transform, m);
    return CGAffineTransformTranslate(m, -(b.origin.x + b.size.width / 2), -(b.origin.y + b.size.height / 2));
}

CGSize oriented(CGRect frame, long orientation) {
    const bool portrait =
        orientation == UIInterfaceOrientationPortrait || orientation == UIInterfaceOrientationPortraitUpsideDown;
    return portrait ? frame.size : CGSizeMake(frame.size.height, frame.size.width);
}

void collect(UIView* view, const CGAffineTransform& parent, CGRect clip, std::vector<Shape>& shapes) {
    const uikit_control::ViewInfo info = uikit_control::view_info(view);
    if (info.hidden || info.alpha <= 0) return;
    const uikit_control::Presentation shown = uikit_control::presentation(view);
    const CGAffineTransform m = view_to_screen(parent, shown);
    const CGRect rect = rect_through(m, shown.bounds);
    auto add = [&](CGRect r, double radius, const uikit_control::Rgba& color) {
        const CGRect cut = CGRectIntersection(r, clip);
        if (!CGRectIsEmpty(cut) && color.alpha > 0) shapes.push_back({cut, radius, color});
    };
    if (shown.background_color) add(rect, shown.corner_radius * m.a, *shown.background_color);
    if (const auto hosted = springboard::hosted_layer(view);
        hosted && hosted->scene_in_table && hosted->kind == springboard::LayerKind::app) {
        const springboard::AppColor c = springboard::app_color(hosted->bundle_identifier);
        const CGRect face{shown.bounds.origin, oriented(hosted->scene_frame, hosted->interface_orientation)};
        add(rect_through(m, face), 0, {c.red, c.green, c.blue, 1});
    }
    if (info.clips_to_bounds) clip = CGRectIntersection(clip, rect);
    for (UIView* subview : info.subviews) collect(subview, m, clip, shapes);
}

// Adds a window above the overlay holding views of extreme geometry.
Ref<> extreme_views_window() {
    auto view = [](const char* class_name, CGRect frame) {
        return adopt(send<id>(send<id>(objc_getClass(class_name), "alloc"_sel), "initWithFrame:"_sel, frame));
    };
    auto paint = [](id v, double r, double g, double b, double radius) {
        send(v, "setBackgroundColor:"_sel,
             send<id>(objc_getClass("UIColor"), "colorWithRed:green:blue:alpha:"_sel, r, g, b, 0.5));
        send(send<id>(v, "layer"_sel), "setCornerRadius:"_sel, radius);
    };
    const CGRect screen = uikit_control::screen_bounds();
    Ref<> window = view("UIWindow", screen);
    send(window, "setWindowLevel:"_sel, 10001.0);
    const struct {
        CGRect frame;
        double radius;
    } views[] = {
        {{{-1e300, 500}, {2e300, 40}}, 0},          // enormous
        {{{1e9, 1e9}, {100, 100}}, 10},             // far
        {{{100, 700 - 1e12}, {2e12, 2e12}}, 1e12},  // a huge circle, its edge on screen
        {{{20, 0}, {100, 1e100}}, 10},              // a column 1e100 high
    };
    for (const auto& v : views) {
        Ref<> child = view("UIView", v.frame);
        paint(child, 0.2, 0.6, 0.9, v.radius);
        send(window, "addSubview:"_sel, child.get());
    }
    Ref<> label = view("UILabel", CGRectMake(0, 0, 390, 1e100));
    send(label, "setText:"_sel, ns::string("Centred 5e99 points down").get());
    send(window, "addSubview:"_sel, label.get());
    return window;
}

struct Device {
    std::vector<Shape> plain;
    std::vector<Ref<>> windows;
    Ref<> huge_window;
    Ref<> extreme;

    Device() {
        const fs::path root = root_path();
        fs::remove_all(root);
        fs::copy(VANTRIC_DEVICE_TEMPLATE, root, fs::copy_options::recursive);

        springboard::DeviceConfig config;
        config.os_version = {15, 0, 0};
        config.root = root.string();
        auto app = [&](const std::string& identifier, const std::string& name) {
            springboard::AppConfig a;
            a.bundle_identifier = identifier;
            a.display_name = name;
            a.running_at_boot = true;
            a.layers = {springboard::LayerKind::app, springboard::LayerKind::app, springboard::LayerKind::app};
            return a;
        };
        config.apps.push_back(app(huge_app, "Tall"));
        config.apps.back().scene_frame = CGRectMake(0, 0, 390, 1e100);
        for (int i = 0; i < window_count; ++i) config.apps.push_back(app(bundle(i), "App " + std::to_string(i)));
        std::string error;
        if (!springboard::boot(config, &error)) fail("cannot boot: " + error);
        dispatch_control::run_until_idle(10'000 * ms);

        // Each window is put aside as it opens, so that the next card is not under it.
        huge_window = open(huge_app);
        for (int i = 0; i < window_count; ++i) windows.push_back(open(bundle(i)));
        place(huge_window, CGRectMake(200, 300, 150, 400));
        for (int i = 0; i < window_count; ++i) place(windows[i], home(i));
        extreme = extreme_views_window();
        show_huge(false);

        const CGRect screen = uikit_control::screen_bounds();
        for (UIWindow* window : uikit_control::visible_windows())
            collect(window, CGAffineTransformIdentity, screen, plain);
    }

    static CGRect home(int i) { return CGRectMake(10 + 40 * i, 60 + 150 * i, 195, 448); }

    [[noreturn]] static void fail(const std::string& reason) {
        std::fprintf(stderr, "bench_render: %s\n", reason.c_str());
        std::exit(1);
    }

    // Opens the app from its card, as a person does, and moves its window aside.
    static Ref<> open(const std::string& identifier) {
        if (!springboard::open_switcher()) fail("the switcher does not open");
        const std::optional<CGRect> card = springboard::card_rect(identifier);
        if (!card || !CGRectContainsRect(uikit_control::screen_bounds(), *card))
            fail("no card on screen for " + identifier);
        const CGPoint centre = CGPointMake(CGRectGetMidX(*card), CGRectGetMidY(*card));
        dispatch_control::run_as_turn([&] { uikit_control::touch_down(centre); });
        dispatch_control::advance(700 * ms);
        dispatch_control::run_as_turn([] { uikit_control::touch_up(); });
        dispatch_control::run_until_idle(10'000 * ms);
        id overlay = send<id>(objc_getClass("FWPassthroughWindow"), "sharedInstance"_sel);
        const std::vector<UIView*> windows = uikit_control::view_info(static_cast<UIView*>(overlay)).subviews;
        if (windows.empty()) fail("no window opened for " + identifier);
        Ref<> window = static_cast<id>(windows.back());
        place(window, CGRectMake(1000, 100, 195, 448));
        return window;
    }

    static void place(id window, CGRect frame) {
        dispatch_control::run_as_turn([&] { send(window, "setFrame:"_sel, frame); });
        dispatch_control::run_until_idle(10'000 * ms);
    }

    void show_huge(bool shown) {
        send(huge_window, "setHidden:"_sel, shown ? NO : YES);
        send(extreme, "setHidden:"_sel, shown ? NO : YES);
    }
};

Device& device() {
    static Device* d = new Device;
    return *d;
}

// The device root is removed however the run ends.
struct RootRemoval {
    ~RootRemoval() {
        std::error_code ec;
        fs::remove_all(root_path(), ec);
    }
} s_root_removal;

render::RenderOptions options() {
    render::RenderOptions o;
    o.scale = scale;
    return o;
}

void product_screen(benchmark::State& state) {
    device().show_huge(false);
    render::ScreenRenderer renderer;
    benchmark::DoNotOptimize(renderer.render(options()));
    for (auto _ : state) {
        std::optional<render::Frame> frame = renderer.render(options());
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(product_screen)->Unit(benchmark::kMillisecond);

void product_screen_cold(benchmark::State& state) {
    device().show_huge(false);
    for (auto _ : state) {
        render::ScreenRenderer renderer;
        std::optional<render::Frame> frame = renderer.render(options());
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(product_screen_cold)->Unit(benchmark::kMillisecond);

// Frames of a changing screen: `change(n)` before the n-th frame, untimed (the
// product's part of a touch is bench_product's), then the frame.
template <typename Change>
void changing_screen(benchmark::State& state, Change change) {
    device().show_huge(false);
    render::ScreenRenderer renderer;
    benchmark::DoNotOptimize(renderer.render(options()));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        change(++n);
        state.ResumeTiming();
        std::optional<render::Frame> frame = renderer.render(options());
        benchmark::DoNotOptimize(frame);
    }
    change(0);
}

// The topmost window, moved 0.3 points right and down per frame (back every 20).
void product_screen_dragged(benchmark::State& state) {
    const int top = window_count - 1;
    changing_screen(state, [top](int n) {
        const CGRect r = Device::home(top);
        const double by = 0.3 * (n % 20);
        Device::place(device().windows[top], CGRectOffset(r, by, by));
    });
}
BENCHMARK(product_screen_dragged)->Unit(benchmark::kMillisecond);

// The topmost window's app, a scene of a new size per frame, as a stretch in the
// resizing layout gives it.
void product_screen_stretched(benchmark::State& state) {
    device();  // booted by whichever benchmark runs first; interleaving may make it this one
    const std::string scene = springboard::default_scene_identifier(bundle(window_count - 1));
    const std::optional<springboard::SceneInfo> shown = springboard::scene(scene);
    if (!shown) Device::fail("no scene " + scene);
    const CGRect full = shown->frame;
    changing_screen(state, [&](int n) {
        const double by = 3.0 * (n % 20);
        if (!springboard::set_scene_frame(scene, CGRectMake(full.origin.x, full.origin.y, full.size.width - by,
                                                            full.size.height - 2 * by)))
            Device::fail("cannot resize the scene " + scene);
        dispatch_control::run_until_idle(10'000 * ms);
    });
}
BENCHMARK(product_screen_stretched)->Unit(benchmark::kMillisecond);

void rounded(cairo_t* cr, const CGRect& r, double radius) {
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    radius = std::clamp(radius, 0.0, std::min(w, h) / 2);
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

void plain_cairo_frame(benchmark::State& state) {
    const std::vector<Shape>& shapes = device().plain;
    const CGRect screen = uikit_control::screen_bounds();
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(screen.size.width * scale),
                                                              int(screen.size.height * scale));
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        for (const Shape& s : shapes) {
            rounded(cr, s.rect, s.radius);
            cairo_set_source_rgba(cr, s.color.red, s.color.green, s.color.blue, s.color.alpha);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_surface_destroy(surface);
    }
    state.counters["rectangles"] = double(shapes.size());
}
BENCHMARK(plain_cairo_frame)->Unit(benchmark::kMillisecond);

void huge_geometry_screen(benchmark::State& state) {
    device().show_huge(true);
    render::ScreenRenderer renderer;
    benchmark::DoNotOptimize(renderer.render(options()));
    for (auto _ : state) {
        std::optional<render::Frame> frame = renderer.render(options());
        benchmark::DoNotOptimize(frame);
    }
    device().show_huge(false);
}
BENCHMARK(huge_geometry_screen)->Unit(benchmark::kMillisecond);

void write_png(benchmark::State& state) {
    device().show_huge(false);
    render::ScreenRenderer renderer;
    std::optional<render::Frame> frame = renderer.render(options());
    const fs::path path = fs::temp_directory_path() / ("bench_render_" + std::to_string(::getpid()) + ".png");
    for (auto _ : state) benchmark::DoNotOptimize(render::write_png(*frame, path.string()));
    std::remove(path.c_str());
}
BENCHMARK(write_png)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
