// One frame as `vantric-sim serve` sends it: the screen of a booted device with two
// floating windows (the product loaded) drawn at the page's scale and encoded as
// JPEG, through the screenshot module as the live device calls it. The goal: at
// most 8 ms (a 120 Hz frame). The device boots once, for the process.

#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <sstream>

#include "screenshot/screenshot.h"
#include "serve/live_device.h"
#include "verbs/scenario_parser.h"
#include "verbs/scenario_runner.h"

namespace {

constexpr const char* two_windows = R"(os 15.0
idiom phone
app com.example.notes "Notes" running
app com.example.maps "Maps" running
boot
switcher
longpress-card com.example.notes
wait 0.5
title 0 drag 120 200
switcher
longpress-card com.example.maps
wait 0.5
)";

bool booted() {
    static std::ostringstream out, err;
    static auto parsed = sim::verbs::parse_scenario(two_windows, "bench.scenario", ".");
    static std::unique_ptr<sim::verbs::ScenarioRunner> runner = [] {
        sim::runner::RunOptions options;
        options.template_dir = VANTRIC_DEVICE_TEMPLATE;
        auto r = std::make_unique<sim::verbs::ScenarioRunner>(*parsed.scenario, options, out, err);
        if (!r->run()) std::cerr << err.str();
        return r;
    }();
    return runner->booted();
}

void BM_ServedFrame(benchmark::State& state) {
    if (!booted()) return state.SkipWithError("the device did not boot");
    const double scale = static_cast<double>(state.range(0)) / 2;
    std::size_t bytes = 0;
    for (auto _ : state) {
        sim::screenshot::LiveFrame frame;
        // Forced: every frame drawn and encoded, as when the screen changes each time.
        if (auto problem = sim::screenshot::live_frame(scale, sim::serve::live_jpeg_quality, true, frame))
            return state.SkipWithError(problem->c_str());
        bytes = frame.jpeg.size();
        benchmark::DoNotOptimize(frame.jpeg.data());
    }
    state.counters["jpeg_kB"] = static_cast<double>(bytes) / 1024;
}
// Scale 2 is the page's (sim::serve::default_frame_scale); 1 for comparison.
BENCHMARK(BM_ServedFrame)->Arg(4)->Arg(2)->ArgName("scale_x2")->Unit(benchmark::kMillisecond);

// A frame when nothing changed: drawn and compared, not encoded.
void BM_UnchangedFrame(benchmark::State& state) {
    if (!booted()) return state.SkipWithError("the device did not boot");
    sim::screenshot::LiveFrame frame;
    sim::screenshot::live_frame(sim::serve::default_frame_scale, sim::serve::live_jpeg_quality, true, frame);
    for (auto _ : state) {
        sim::screenshot::live_frame(sim::serve::default_frame_scale, sim::serve::live_jpeg_quality, false, frame);
        if (frame.changed) return state.SkipWithError("an idle screen changed");
    }
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMillisecond);

}  // namespace
