/*
 * Supplies the device that the product tests run on. A test describes it with a DeviceSetup; boot
 * copies the template file tree to a temporary folder, applies the chosen libraries, moves and
 * files, starts the simulated system and runs it until nothing is pending. The remaining functions
 * act on that booted device: they write and remove files, move the simulated clock, and make, open
 * and find floating windows. The device root and the clock are shared by the whole process, so
 * these helpers need no handle but do need boot to have run first.
 */
#include "booted_device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Foundation/Foundation.h"
#include "dispatch/dispatch_control.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "platform/device_fs.h"
#include "plist/plist.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"
#include "UIKit/uikit_control.h"

namespace fs = std::filesystem;
using namespace objc;
using namespace objc::literals;

namespace product_test {

namespace {

// Kept relative on purpose: joining a path that starts with a slash onto the root would discard
// the root and point at the host's own folder.
const char* const dylib_folder = "Library/MobileSubstrate/DynamicLibraries";

fs::path make_root() {
    // The process id keeps tests that run in parallel apart. Ids are reused, so a folder left by
    // an earlier process is removed before the copy.
    fs::path root = fs::temp_directory_path() / ("vantric-test-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::copy(VANTRIC_DEVICE_TEMPLATE, root, fs::copy_options::recursive);
    return root;
}

void remove_library(const fs::path& root, const char* name) {
    // Removing a file that is not there is no error for fs::remove, so this also works if one of
    // the pair is absent.
    fs::remove(root / dylib_folder / (std::string(name) + ".dylib"));
    fs::remove(root / dylib_folder / (std::string(name) + ".plist"));
}

// Deletes the copied tree when the process ends and static objects are destroyed. The empty check
// covers a process that never booted a device.
struct RootCleanup {
    fs::path root;
    ~RootCleanup() {
        if (!root.empty()) fs::remove_all(root);
    }
};
RootCleanup g_cleanup;

}  // namespace

springboard::AppConfig app(const std::string& bundle_identifier, const std::string& name, bool running) {
    springboard::AppConfig config;
    config.bundle_identifier = bundle_identifier;
    config.display_name = name;
    config.running_at_boot = running;
    return config;
}

DeviceSetup standard_setup(device::OSVersion os, long idiom) {
    DeviceSetup setup;
    setup.config.os_version = os;
    setup.config.idiom = idiom;
    setup.config.apps = {app("com.example.notes", "Notes"), app("com.example.maps", "Maps")};
    return setup;
}

std::vector<OsRow> os_rows(Idioms idioms) {
    const device::OSVersion versions[] = {{12, 5, 0}, {13, 7, 0}, {14, 8, 0}, {15, 0, 0}, {16, 2, 0}};
    std::vector<OsRow> rows;
    for (const device::OSVersion& os : versions) {
        // Gives five rows for phones alone and ten with pads, each pad row straight after the
        // phone row of its version.
        rows.push_back({os, 0});
        if (idioms == Idioms::phone_and_pad) rows.push_back({os, 1});
    }
    return rows;
}

std::string os_row_name(const OsRow& row) {
    // Used for test names as well as for printing, hence underscores in place of dots: 13.7 on a
    // phone is os13_7_phone.
    return "os" + std::to_string(row.os.major) + "_" + std::to_string(row.os.minor) + (row.idiom ? "_pad" : "_phone");
}

void PrintTo(const OsRow& row, std::ostream* out) { *out << os_row_name(row); }

DeviceSetup row_setup(const OsRow& row) {
    DeviceSetup setup = standard_setup(row.os, row.idiom);
    setup.libraries = Libraries::main_and_addon;
    return setup;
}

springboard::BootReport boot(DeviceSetup setup) {
    fs::path root = make_root();
    g_cleanup.root = root;
    // The two conditions build on each other: for Libraries::none both hold and both libraries go,
    // while any other choice without the add-on removes just that one.
    if (setup.libraries != Libraries::main_and_addon) remove_library(root, "Vantric2iOS14Fix");
    if (setup.libraries == Libraries::none) remove_library(root, "Vantric2");
    // The root has to be set before host_path is used below, since device paths are resolved
    // against it.
    device::set_root(root.string());
    for (const auto& [from, to] : setup.moves) fs::rename(*device::host_path(from), *device::host_path(to));
    // Files are written after the moves, so a test can put contents at a path that a move has just
    // freed or filled. An entry without contents deletes the file.
    for (const auto& [path, contents] : setup.files) {
        if (contents)
            write_device_file(path, *contents);
        else
            remove_device_file(path);
    }
    setup.config.root = root.string();
    std::string error;
    std::optional<springboard::BootReport> report = springboard::boot(setup.config, &error);
    if (!report) {
        ADD_FAILURE() << "boot failed: " << error;
        // There is no report to return and nothing to test without a device, so the process stops
        // after the reason has been recorded.
        std::abort();
    }
    run_until_idle();
    return *report;
}

void write_device_file(const std::string& device_path, const std::string& contents) {
    std::optional<std::string> host = device::host_path(device_path);
    // A failed ASSERT returns from this function only. The test is marked as failed, but the
    // caller carries on without the file.
    ASSERT_TRUE(host) << device_path;
    fs::create_directories(fs::path(*host).parent_path());
    // Binary mode keeps the bytes as given. The stream is a temporary, so the file is complete and
    // closed by the end of the statement, before the device can read it.
    std::ofstream(*host, std::ios::binary) << contents;
}

void remove_device_file(const std::string& device_path) {
    // A path that does not map to the host, or a file that does not exist, is passed over in
    // silence, so tests may call this without checking first.
    if (std::optional<std::string> host = device::host_path(device_path)) fs::remove(*host);
}

std::string plist_xml(const plist::Value& value) { return plist::to_xml(value); }

plist::Value number(double value) { return plist::Value::real(value); }

plist::Value rgba(double red, double green, double blue, double alpha) {
    return plist::Value::dictionary(
        {{"Red", number(red)}, {"Green", number(green)}, {"Blue", number(blue)}, {"Alpha", number(alpha)}});
}

plist::Value rect(double x, double y, double width, double height) {
    return plist::Value::dictionary({{"X", number(x)}, {"Y", number(y)}, {"Width", number(width)}, {"Height", number(height)}});
}

// Adding 0.5 rounds to the nearest nanosecond instead of cutting off, so a product that falls just
// short of a whole number does not lose one. 0.3 gives 300000000.
void advance(double seconds) { dispatch_control::advance(std::uint64_t(seconds * 1e9 + 0.5)); }

// The bound is 60 seconds of simulated time, so a timer that keeps repeating cannot hold up a test
// for ever.
void run_until_idle() { dispatch_control::run_until_idle(std::uint64_t(60) * 1'000'000'000); }

// The delay is read from a default DeviceConfig, not from the booted one. A test that changes the
// delay in its setup has to advance the clock itself.
void let_scenes_act() { dispatch_control::advance(springboard::DeviceConfig{}.scene_response_delay_ns); }

id overlay() { return send<id>(objc_getClass("FWPassthroughWindow"), "sharedInstance"_sel); }

std::vector<id> floating_windows() {
    // Drained here: the subviews array would otherwise hold the windows until the
    // test's outermost pool ends.
    AutoreleasePool pool;
    std::vector<id> windows;
    id subviews = send<id>(overlay(), "subviews"_sel);
    unsigned long count = send<unsigned long>(subviews, "count"_sel);
    for (unsigned long i = 0; i < count; ++i) {
        id view = send<id>(subviews, "objectAtIndex:"_sel, i);
        // The overlay can hold other views as well, so the class decides. The pointers returned
        // are not retained; they stay good only as long as something else, such as the overlay,
        // keeps the windows.
        if (send<BOOL>(view, "isKindOfClass:"_sel, objc_getClass("FWWindowView"))) windows.push_back(view);
    }
    return windows;
}

id make_window(const std::string& bundle_identifier) {
    Ref<> bundle = ns::string(bundle_identifier);
    id scene = send<id>(objc_getClass("FWFlexHelper"), "getFBScene:"_sel, bundle);
    Class container_class = objc_getClass("_UISceneLayerHostContainerView");
    // alloc and init hand over a reference, which adopt takes on without adding another, so the
    // container is released here when the Ref goes out of scope.
    Ref<> container = adopt(send<id>(send<id>(container_class, "alloc"_sel), "initWithScene:"_sel, scene));
    id window = send<id>(send<id>(objc_getClass("FWWindowView"), "alloc"_sel), "initWithContentView:identifier:scene:"_sel,
                         container, bundle, scene);
    // The reference from alloc is passed to the pool, so the caller needs an AutoreleasePool
    // around its use of the window. The window is not in the overlay yet; tests add it themselves.
    return objc_autorelease(window);
}

CGPoint card_center(const std::string& bundle_identifier) {
    std::optional<CGRect> card = springboard::card_rect(bundle_identifier);
    if (!card) {
        ADD_FAILURE() << "no card for " << bundle_identifier;
        // The failure is already recorded; the zero point just lets the caller run on to its end.
        return CGPointZero;
    }
    return CGPointMake(card->origin.x + card->size.width / 2, card->origin.y + card->size.height / 2);
}

id open_from_switcher(const std::string& bundle_identifier) {
    // Counting before and after tells a new window from one that was already open. If the long
    // press opened nothing, the count stays the same and the answer is nil, not an older window.
    std::size_t before = floating_windows().size();
    if (!springboard::switcher_visible()) springboard::open_switcher();
    long_press(card_center(bundle_identifier));
    springboard::close_switcher();
    advance(0.3);
    std::vector<id> windows = floating_windows();
    // Subviews are listed from back to front, so a window that was just added is the last one.
    return windows.size() > before ? windows.back() : nil;
}

CGPoint screen_center(id view) {
    AutoreleasePool pool;
    CGRect bounds = send<CGRect>(view, "bounds"_sel);
    // The bounds' origin is included because it need not be zero. The point is in the view's own
    // coordinates, as the conversion to the screen expects.
    CGPoint local{bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2};
    return uikit_control::convert_to_screen(static_cast<UIView*>(view), local);
}

CGRect frame_of(id view) { return send<CGRect>(view, "frame"_sel); }

std::string text_of(id string) { return ns::to_string(string); }

}  // namespace product_test
