// The device's boot with both product libraries in its root: CPU time from the start
// of the boot until the home screen has launched. A process boots once, so the
// benchmark runs a single iteration; run the binary several times to compare.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "dispatch/dispatch_control.h"
#include "springboard/device.h"
#include "springboard/device_readout.h"

namespace fs = std::filesystem;

namespace {

springboard::AppConfig app(const char* bundle, const char* name, bool running) {
    springboard::AppConfig config;
    config.bundle_identifier = bundle;
    config.display_name = name;
    config.running_at_boot = running;
    return config;
}

void BM_BootWithBothLibraries(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / ("springboard-bench-" + std::to_string(::getpid()));
    fs::create_directories(root);
    fs::copy(VANTRIC_DEVICE_TEMPLATE, root, fs::copy_options::recursive);
    springboard::DeviceConfig config;
    config.os_version = {15, 0, 0};
    config.root = root.string();
    config.keep_alive_manager = true;
    config.apps = {app("com.example.mail", "Mail", true), app("com.example.notes", "Notes", true),
                   app("com.example.maps", "Maps", false), app("com.example.music", "Music", false)};

    std::size_t loaded = 0;
    for (auto _ : state) {
        std::optional<springboard::BootReport> report = springboard::boot(config);
        dispatch_control::run_due();
        if (!report) {
            state.SkipWithError("the device did not boot");
            break;
        }
        loaded = report->loader.loaded.size();
        benchmark::DoNotOptimize(springboard::icons().size());
    }
    state.counters["libraries"] = double(loaded);
    fs::remove_all(root);
}
BENCHMARK(BM_BootWithBothLibraries)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
