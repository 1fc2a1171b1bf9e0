// A video frame's two costs side by side, at the video's default scale of 1 on a
// phone screen: drawing the screen (a floating window with its title bar, buttons
// and a content area, moved a point each frame so that every frame differs) and
// encoding it into the animated WebP. Encoding is measured on frames drawn
// beforehand, so each figure stands alone; the sum is what a frame of a recording
// costs.

#include <benchmark/benchmark.h>

#include <vector>

#include "Foundation/Foundation.h"
#include "UIKit/UIKit.h"
#include "UIKit/uikit_control.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "objc/runtime.h"
#include "render/screen_renderer.h"
#include "render/video_encoder.h"

using namespace objc;
using namespace objc::literals;

namespace {

constexpr double scale = 1;
constexpr CGSize screen{390, 844};
constexpr std::uint64_t frame_ns = 1'000'000'000 / 30;

Ref<> make_view(const char* class_name, CGRect frame) {
    return adopt(send<id>(send<id>(objc_getClass(class_name), "alloc"_sel), "initWithFrame:"_sel, frame));
}
void fill(id view, double r, double g, double b) {
    send(view, "setBackgroundColor:"_sel, send<id>(objc_getClass("UIColor"), "colorWithRed:green:blue:alpha:"_sel, r, g, b, 1.0));
}

struct Scene {
    std::vector<Ref<>> keep;
    Ref<> window;

    Scene() {
        uikit_control::set_screen_size(screen);
        Ref<> home = make_view("UIWindow", CGRectMake(0, 0, screen.width, screen.height));
        fill(home, 0.11, 0.17, 0.30);
        send(home, "setHidden:"_sel, NO);
        window = make_view("UIView", CGRectMake(0, 100, 195, 448));
        send(send<id>(window, "layer"_sel), "setCornerRadius:"_sel, 5.0);
        send(window, "setClipsToBounds:"_sel, YES);
        Ref<> content = make_view("UIView", CGRectMake(0, 26, 195, 422));
        fill(content, 0.93, 0.31, 0.24);
        Ref<> bar = make_view("UIView", CGRectMake(0, 0, 195, 26));
        fill(bar, 0.93, 0.93, 0.95);
        const double colors[][3] = {{0.96, 0.36, 0.33}, {0.99, 0.74, 0.18}, {0.18, 0.79, 0.25}};
        const double xs[] = {5, 137, 156};
        for (int b = 0; b < 3; ++b) {
            Ref<> button = make_view("UIButton", CGRectMake(xs[b], 5, 16, 16));
            fill(button, colors[b][0], colors[b][1], colors[b][2]);
            send(send<id>(button, "layer"_sel), "setCornerRadius:"_sel, 8.0);
            send(bar, "addSubview:"_sel, button.get());
            keep.push_back(button);
        }
        Ref<> label = make_view("UILabel", CGRectMake(46, 0, 70, 26));
        send(label, "setText:"_sel, ns::string("Notes").get());
        send(label, "setFont:"_sel, send<id>(objc_getClass("UIFont"), "systemFontOfSize:weight:"_sel, 13.0, 1.0));
        send(bar, "addSubview:"_sel, label.get());
        send(window, "addSubview:"_sel, content.get());
        send(window, "addSubview:"_sel, bar.get());
        send(home, "addSubview:"_sel, window.get());
        keep.insert(keep.end(), {home, content, bar, label});
    }

    // The window a point further along, as in a drag.
    void step(int i) { send(window.get(), "setFrame:"_sel, CGRectMake(i % 190, 100 + i % 300, 195, 448)); }
};

Scene& the_scene() {
    static Scene* scene = new Scene;
    return *scene;
}

void BM_VideoDrawFrame(benchmark::State& state) {
    Scene& scene = the_scene();
    render::ScreenRenderer renderer;
    render::RenderOptions options;
    options.scale = scale;
    int i = 0;
    for (auto _ : state) {
        scene.step(i++);
        std::optional<render::Frame> frame = renderer.render(options);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_VideoDrawFrame)->Unit(benchmark::kMillisecond);

void BM_VideoEncodeFrame(benchmark::State& state) {
    Scene& scene = the_scene();
    render::ScreenRenderer renderer;
    render::RenderOptions options;
    options.scale = scale;
    std::vector<render::Frame> frames;
    for (int i = 0; i < 60; ++i) {
        scene.step(i);
        frames.push_back(std::move(*renderer.render(options)));
    }
    render::VideoSettings settings;
    settings.width = frames[0].width();
    settings.height = frames[0].height();
    std::string error;
    std::unique_ptr<render::VideoEncoder> video = render::VideoEncoder::make(settings, &error);
    std::uint64_t time = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        if (auto problem = video->add(frames[i++ % frames.size()], time)) state.SkipWithError(problem->c_str());
        time += frame_ns;
    }
    std::string bytes;
    if (!video->finish(time, &bytes)) state.counters["bytes_per_frame"] = double(bytes.size()) / double(video->summary().frames);
}
BENCHMARK(BM_VideoEncodeFrame)->Unit(benchmark::kMillisecond);

}  // namespace
