#pragma once

// The simulated device that boots the home screen: its configuration and its boot.
//
// A device is configured once, before it boots: the OS version, the idiom and the
// screen, the installed apps, the platform classes that are absent, whether the
// sibling add-on's FWKeepAliveManager is present, the host directory that stands
// for the device's "/" and the process identity the library loader filters by.
//
// boot() runs the platform's start of the home-screen process, once per process:
// the OS version and UIKit's screen and idiom are set; the home screen's classes are
// registered for that OS version (minus the absent ones); the device root is set;
// the loader loads the libraries of "<root>/Library/MobileSubstrate/DynamicLibraries";
// the SpringBoard application object is made (it becomes the shared application);
// apps marked running get their process and scene, in app order; and
// applicationDidFinishLaunching: is queued on the main queue. From then on the
// caller drives the main queue (dispatch_control.h) and the home screen runs on it.
//
// Thread rule: main thread only (the thread that drives the main queue).

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "platform/export.h"
#include "platform/os_version.h"
#include "substrate/loader.h"

namespace springboard {

// The kinds of a scene's layers, in the values FBSceneLayer's `kind` answers.
enum class LayerKind : long { app = 0, external = 1, keyboard = 2 };

// What an icon view answers for one of its bundle-identifier getters.
enum class IconAnswer {
    identifier,  // responds, answering the app's bundle identifier
    nil,         // responds, answering nil
    absent,      // does not respond to the selector
};

struct AppConfig {
    std::string bundle_identifier;
    std::string display_name;
    bool running_at_boot = false;
    // The scene's frame in points, in the screen's portrait space (its short side
    // wide, its long side high, whatever the orientation); nothing means that whole
    // space, which on a portrait screen is its bounds.
    std::optional<CGRect> scene_frame;
    // UIKit interface orientation, 1 to 4; nothing follows the screen's shape: on a
    // pad whose screen is wider than high, landscape (3), otherwise portrait (1).
    std::optional<long> interface_orientation;
    // The scene's layers in stacking order.
    std::vector<LayerKind> layers{LayerKind::app};
    // The system's own answer to isMedusaCapable.
    bool medusa_capable = true;
    // From the launch request until the app's scene exists.
    std::uint64_t launch_delay_ns = 500'000'000;
    // The app's own quick-action items, by title; nothing makes
    // applicationShortcutItems answer nil.
    std::optional<std::vector<std::string>> shortcut_titles = std::vector<std::string>{"New Item"};
    // How the app's icon view answers applicationBundleIdentifier and
    // applicationBundleIdentifierForShortcuts.
    IconAnswer application_bundle_identifier = IconAnswer::identifier;
    IconAnswer bundle_identifier_for_shortcuts = IconAnswer::identifier;
};

struct DeviceConfig {
    device::OSVersion os_version{15, 0, 0};
    long idiom = 0;  // 0 phone, 1 pad
    // Points; nothing means 390 x 844 on a phone, 820 x 1180 on a pad.
    std::optional<CGSize> screen_size;
    std::vector<AppConfig> apps;
    // Platform class names that are not registered (see platform_class_names()).
    // A class whose superclass is absent is absent too.
    std::set<std::string> absent_classes;
    // Registers the recorder class FWKeepAliveManager.
    bool keep_alive_manager = false;
    // How long a scene takes to act, on its own schedule as on a device: a settings
    // update is applied (and its completion run) this long after it is sent, and a
    // launched app's scene gets its first layers this long after it appears. Always
    // on a later main-queue turn, even at 0.
    std::uint64_t scene_response_delay_ns = 10'000'000;
    // An existing host directory that stands for the device's "/".
    std::string root;
    substrate::ProcessIdentity process{{"com.apple.springboard"}, "SpringBoard"};
    // The hooking platform's start after a crash: no library of the dynamic-library
    // folder is loaded, and the home screen shows the safe-mode banner.
    bool safe_mode = false;
};

struct BootReport {
    substrate::LoadReport loader;
    // Registered by the boot, in registration order (FWKeepAliveManager included
    // when present).
    std::vector<std::string> registered_classes;
    // Names of this OS version's platform classes that were left out.
    std::vector<std::string> absent_classes;
};

// The home screen's class names on any OS version, the names absent_classes may
// hold.
PLATFORM_API std::vector<std::string> platform_class_names();

// The screen size a device of this idiom has when none is configured.
PLATFORM_API CGSize default_screen_size(long idiom);

// Boots the device. Answers nothing, and changes nothing, when the configuration is
// unsound (an empty or repeated bundle identifier, an idiom other than 0 and 1, a
// screen size or scene frame that is not finite and positive, an orientation outside
// 1 to 4, an unknown absent class name, a root that is not an existing directory);
// the reason goes to *error when given. A second boot in one process is a programmer
// error and stops the process.
PLATFORM_API std::optional<BootReport> boot(const DeviceConfig& config, std::string* error = nullptr);
PLATFORM_API bool booted();

}  // namespace springboard
