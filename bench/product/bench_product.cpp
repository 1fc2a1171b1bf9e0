// The floating window's hot paths on a booted home screen: one layout pass in each
// layout (which reads the scale-mode file every pass, by design), one stretch-drag
// step, and the layer-refresh broadcast over 1, 8 and 32 windows of three layers,
// each beside libplist's bare read (open-read-close and parse) of the same
// scale-mode file, the yardstick of the goals. The stretch step and the broadcast
// run as main-queue turns, as a touch or a layer change arrives, so UIKit's
// end-of-turn layout and pool drain are counted with them. foundation_read is the
// read a pass makes, for telling the read from the rest of the pass.
//
// The device root lives in the temporary folder for the run and is removed at exit.

// libplist's header shares its include name with ours.
#include LIBPLIST_HEADER

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Foundation/Foundation.h"
#include "UIKit/UIKit.h"
#include "dispatch/dispatch_control.h"
#include "objc/class_builder.h"
#include "objc/message.h"
#include "platform/device_fs.h"
#include "plist/plist.h"
#include "springboard/device.h"
#include "springboard/device_control.h"

namespace fs = std::filesystem;
using namespace objc;
using namespace objc::literals;

namespace {

const char* const scale_mode_path = "/var/mobile/Library/Preferences/lodrel.vantric2.scalemode.plist";
constexpr int app_count = 32;

std::string bundle(int i) { return "com.example.app" + std::to_string(i); }

// About 300 bytes of XML: a handful of apps, one of them resized.
std::string scale_mode_file() {
    plist::Dictionary entries;
    for (int i = 0; i < 5; ++i) entries.push_back({"com.example.other" + std::to_string(i), plist::Value::boolean(i % 2)});
    entries.push_back({bundle(1), plist::Value::boolean(true)});
    return plist::to_xml(plist::Value::dictionary(entries));
}

// A recogniser stand-in for driving a stretch step without the touch machinery.
struct FakeRecognizer {
    CGPoint location;
};
IvarBlock<FakeRecognizer> s_fake;
long fake_state(id, SEL) { return 2; }
CGPoint fake_location(id self, SEL, id) { return s_fake(self).location; }

// The run's device root, removed when the process exits.
fs::path& device_root() {
    static fs::path root;
    return root;
}

void remove_device_root() {
    std::error_code ignored;
    if (!device_root().empty()) fs::remove_all(device_root(), ignored);
}

struct Device {
    std::string host_scale_mode;
    std::vector<Ref<>> windows;
    Ref<> recognizer;

    Device() {
        fs::path root = fs::temp_directory_path() / ("vantric-bench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        device_root() = root;
        std::atexit(remove_device_root);
        fs::copy(VANTRIC_DEVICE_TEMPLATE, root, fs::copy_options::recursive);
        fs::remove(root / "Library/MobileSubstrate/DynamicLibraries/Vantric2iOS14Fix.dylib");
        device::set_root(root.string());
        host_scale_mode = *device::host_path(scale_mode_path);
        std::ofstream(host_scale_mode) << scale_mode_file();

        springboard::DeviceConfig config;
        config.os_version = {13, 7, 0};
        config.root = root.string();
        for (int i = 0; i < app_count; ++i) {
            springboard::AppConfig app;
            app.bundle_identifier = bundle(i);
            app.display_name = "App " + std::to_string(i);
            app.running_at_boot = true;
            app.layers = {springboard::LayerKind::app, springboard::LayerKind::app, springboard::LayerKind::app};
            config.apps.push_back(app);
        }
        springboard::boot(config);
        dispatch_control::run_until_idle(10'000'000'000);

        Class fake = objc_allocateClassPair(objc_getClass("NSObject"), "BenchStretchRecognizer", 0);
        s_fake.add_to(fake);
        add_method(fake, "state"_sel, &fake_state);
        add_method(fake, "locationInView:"_sel, &fake_location);
        objc_registerClassPair(fake);
        recognizer = adopt(send<id>(send<id>(fake, "alloc"_sel), "init"_sel));
    }

    id open_window(int i) {
        AutoreleasePool pool;
        Ref<> id_string = ns::string(bundle(i));
        id scene = send<id>(objc_getClass("FWFlexHelper"), "getFBScene:"_sel, id_string);
        Ref<> container = adopt(send<id>(send<id>(objc_getClass("_UISceneLayerHostContainerView"), "alloc"_sel),
                                         "initWithScene:"_sel, scene));
        Ref<> window = adopt(send<id>(send<id>(objc_getClass("FWWindowView"), "alloc"_sel),
                                      "initWithContentView:identifier:scene:"_sel, container, id_string, scene));
        send(send<id>(objc_getClass("FWPassthroughWindow"), "sharedInstance"_sel), "addSubview:"_sel, window);
        send(window, "updateLayers"_sel);
        windows.push_back(window);
        return window;
    }

    // Keeps exactly `count` windows open.
    void keep_windows(int count) {
        while (int(windows.size()) < count) open_window(int(windows.size()));
        while (int(windows.size()) > count) {
            send(windows.back(), "removeFromSuperview"_sel);
            windows.pop_back();
        }
        AutoreleasePool pool;
        dispatch_control::run_until_idle(10'000'000'000);
    }
};

Device& device_once() {
    static Device* d = new Device;
    return *d;
}

// What a caller of libplist pays for the file: open-read-close, parse, free.
void libplist_read(benchmark::State& state) {
    const std::string& path = device_once().host_scale_mode;
    char buffer[4096];
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        plist_t root = nullptr;
        plist_from_memory(buffer, std::uint32_t(got > 0 ? got : 0), &root);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
}
BENCHMARK(libplist_read);

// The read a layout pass makes: the file as an NSDictionary.
void foundation_read(benchmark::State& state) {
    device_once();
    Class dictionary = objc_getClass("NSDictionary");
    Ref<> path = ns::string(scale_mode_path);
    if (!send<id>(dictionary, "dictionaryWithContentsOfFile:"_sel, path.get())) state.SkipWithError("does not read");
    for (auto _ : state) {
        AutoreleasePool pool;
        benchmark::DoNotOptimize(send<id>(dictionary, "dictionaryWithContentsOfFile:"_sel, path.get()));
    }
}
BENCHMARK(foundation_read);

void layout_pass(benchmark::State& state, int app) {
    Device& d = device_once();
    d.keep_windows(2);
    id window = d.windows[app];
    for (auto _ : state) send(window, "layoutSubviews"_sel);
}
BENCHMARK_CAPTURE(layout_pass, scaled, 0);
BENCHMARK_CAPTURE(layout_pass, resized, 1);

// One step of a stretch drag as the turn a touch movement is: the frame follows the
// finger, the window is raised and laid out, and the turn ends.
void stretch_step(benchmark::State& state) {
    Device& d = device_once();
    d.keep_windows(2);
    id window = d.windows[0];
    send(window, "setIsAspectLock:"_sel, NO);
    CGPoint start{150, 400};
    send(window, "setPrevPos:"_sel, start);
    send(window, "setOldFrame:"_sel, send<CGRect>(window, "frame"_sel));
    double dx = 1;
    id recognizer = d.recognizer;
    Block<void()> movement = [window, recognizer, &dx, start] {
        CGPoint& p = s_fake(recognizer).location;
        p = CGPointMake(send<CGPoint>(window, "prevPos"_sel).x + dx, start.y);
        dx = -dx;  // back and forth, so the window stays the same size on average
        send(window, "sizeChangePan:"_sel, recognizer);
    };
    for (auto _ : state) dispatch_control::run_as_turn(movement);
}
BENCHMARK(stretch_step);

void notify_update_layers(benchmark::State& state) {
    Device& d = device_once();
    d.keep_windows(int(state.range(0)));
    Class overlay = objc_getClass("FWPassthroughWindow");
    Block<void()> broadcast = [overlay] { send(overlay, "notifyUpdateLayers"_sel); };
    for (auto _ : state) dispatch_control::run_as_turn(broadcast);
    state.counters["windows"] = double(state.range(0));
}
BENCHMARK(notify_update_layers)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
