#pragma once

// A simulated device booted with the product libraries installed from the build's
// device template, for the product's tests. One boot per process, as on a device;
// each test case runs in a process of its own.

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "objc/objc.h"
#include "plist/value.h"
#include "springboard/device.h"

namespace product_test {

enum class Libraries { main_only, main_and_addon, none };

struct DeviceSetup {
    springboard::DeviceConfig config;
    Libraries libraries = Libraries::main_only;
    // Device paths and their contents, written into the root before boot; an empty
    // optional removes the file (for example the default theme file).
    std::map<std::string, std::optional<std::string>> files;
    // Device files moved before boot, from the first path to the second.
    std::map<std::string, std::string> moves;
};

// Copies the template into a fresh root, applies the files, boots, and runs the main
// queue until the home screen has finished launching. Stops the test on failure.
springboard::BootReport boot(DeviceSetup setup);

// A phone or pad device with the given apps (all running) on the given OS.
DeviceSetup standard_setup(device::OSVersion os = {13, 7, 0}, long idiom = 0);

// The OS rows the product is tried on (12.5, 13.7, 14.8, 15.0, 16.2), on phones
// and, where a behaviour differs, on pads too.
struct OsRow {
    device::OSVersion os;
    long idiom = 0;
};
enum class Idioms { phone, phone_and_pad };
std::vector<OsRow> os_rows(Idioms idioms = Idioms::phone);
std::string os_row_name(const OsRow& row);
void PrintTo(const OsRow& row, std::ostream* out);
// For INSTANTIATE_TEST_SUITE_P's name generator.
inline constexpr auto os_row_test_name = [](const auto& info) { return os_row_name(info.param); };
// standard_setup for the row, with both libraries installed.
DeviceSetup row_setup(const OsRow& row);
springboard::AppConfig app(const std::string& bundle_identifier, const std::string& name, bool running = true);

// The product's preference files on the device.
inline constexpr const char* theme_file = "/var/mobile/Library/Preferences/lodrel.vantrictheme.plist";
inline constexpr const char* default_theme_file = "/var/mobile/Library/Preferences/lodrel.vantricthemedefault.plist";
inline constexpr const char* scale_mode_file = "/var/mobile/Library/Preferences/lodrel.vantric2.scalemode.plist";

// Pieces of theme files.
plist::Value number(double value);
plist::Value rgba(double red, double green, double blue, double alpha);
plist::Value rect(double x, double y, double width, double height);

// Writes a device file now (after boot too).
void write_device_file(const std::string& device_path, const std::string& contents);
void remove_device_file(const std::string& device_path);
std::string plist_xml(const plist::Value& value);

// The main queue's virtual clock.
void advance(double seconds);
void run_until_idle();
// Lets the scenes act on the settings updates sent to them, as a device's scenes do
// on their own schedule (the device's scene response delay).
void let_scenes_act();

// The overlay window and the floating windows in it, back to front.
id overlay();
std::vector<id> floating_windows();

// A floating window built directly, as the opening flows build one, around a
// container for the scene of `bundle_identifier` (nil scene when there is none).
id make_window(const std::string& bundle_identifier);

// The centre of the app's switcher card in screen points; a failure of the test when
// the switcher shows none.
CGPoint card_center(const std::string& bundle_identifier);
// A person's long press on the app's switcher card, with the switcher closed again
// where it stays open, and the time for the window to open and lay out. Answers the
// window it opened (the frontmost), or nil when it opened none. The press goes
// through hit testing, so a floating window over the card takes it.
id open_from_switcher(const std::string& bundle_identifier);

// Real touches at screen points, with the timing of a person.
void tap(CGPoint point);
void long_press(CGPoint point, double seconds = 0.6);
void drag(CGPoint from, CGPoint to, int steps = 10);
void touch_down(CGPoint point);
void touch_move(CGPoint point);
void touch_up();
// The centre of a view's bounds in screen points.
CGPoint screen_center(id view);

CGRect frame_of(id view);
std::string text_of(id string);

}  // namespace product_test
