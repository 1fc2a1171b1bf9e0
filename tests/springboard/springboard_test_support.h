#pragma once

// Helpers for the home-screen cases: a device root of the case's own, apps and
// devices to boot, and sends the way a loaded library makes them (classes by name,
// ivars by name). Each case boots once, in its own process.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "Foundation/Foundation.h"
#include "dispatch/dispatch_control.h"
#include "objc/class_builder.h"
#include "objc/message.h"
#include "objc/ref.h"
#include "objc/runtime.h"
#include "springboard/device.h"
#include "springboard/device_control.h"
#include "springboard/device_readout.h"

namespace springboard_test {

using namespace objc;
using namespace objc::literals;
namespace fs = std::filesystem;

inline constexpr std::uint64_t ms = 1'000'000;

// Lets the scenes act on what they were sent: a device's scene applies a settings
// update, and a launched app's scene gets its first layers, on its own schedule.
inline void let_scenes_act() { dispatch_control::advance(springboard::DeviceConfig{}.scene_response_delay_ns); }

// An empty device root for this process, removed when the case ends.
class DeviceRoot {
public:
    DeviceRoot() : m_path(fs::temp_directory_path() / ("springboard-device-" + std::to_string(::getpid()))) {
        fs::create_directories(dynamic_libraries());
    }
    ~DeviceRoot() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }
    fs::path dynamic_libraries() const { return m_path / "Library/MobileSubstrate/DynamicLibraries"; }

private:
    fs::path m_path;
};

inline springboard::AppConfig app(const std::string& bundle, const std::string& name, bool running = false) {
    springboard::AppConfig config;
    config.bundle_identifier = bundle;
    config.display_name = name;
    config.running_at_boot = running;
    return config;
}

// Three apps: mail runs from boot, notes and maps do not.
inline std::vector<springboard::AppConfig> three_apps() {
    return {app("com.example.mail", "Mail", true), app("com.example.notes", "Notes"), app("com.example.maps", "Maps")};
}

inline springboard::DeviceConfig device_config(device::OSVersion version, long idiom, const DeviceRoot& root,
                                        std::vector<springboard::AppConfig> apps = three_apps()) {
    springboard::DeviceConfig config;
    config.os_version = version;
    config.idiom = idiom;
    config.apps = std::move(apps);
    config.root = root.path().string();
    return config;
}

// Boots and runs the launch message, so the home screen is up.
inline springboard::BootReport boot_and_launch(const springboard::DeviceConfig& config) {
    std::string error;
    std::optional<springboard::BootReport> report = springboard::boot(config, &error);
    if (!report) ADD_FAILURE() << "boot failed: " << error;
    dispatch_control::run_due();
    return report ? *report : springboard::BootReport{};
}

inline Class cls(const char* name) { return objc_getClass(name); }
inline id as_id(Class c) { return reinterpret_cast<id>(c); }

// An ivar read by name on the object's actual class, as the product reads it.
inline id ivar(id object, const char* name) {
    Ivar found = object ? class_getInstanceVariable(object_getClass(object), name) : nullptr;
    return found ? object_getIvar(object, found) : nil;
}
inline bool has_ivar(const char* class_name, const char* name) {
    return cls(class_name) && class_getInstanceVariable(cls(class_name), name);
}
inline bool responds(id object, SEL sel) { return send<BOOL>(object, "respondsToSelector:"_sel, sel); }
inline bool instances_respond(const char* class_name, SEL sel) {
    return cls(class_name) && class_respondsToSelector(cls(class_name), sel);
}

inline std::string text(id string) { return ns::to_string(string); }

// The scene table the way each OS keeps it.
inline id scene_table() {
    id manager = send<id>(as_id(cls("FBSceneManager")), "sharedInstance"_sel);
    if (id table = ivar(manager, "_scenesByID")) return table;
    return ivar(ivar(manager, "_workspace"), "_allScenesByID");
}
inline id scene_for(const std::string& identifier) {
    return send<id>(scene_table(), "objectForKey:"_sel, ns::string(identifier));
}
inline std::vector<std::string> table_keys() {
    std::vector<std::string> keys;
    id all = send<id>(scene_table(), "allKeys"_sel);
    for (unsigned long i = 0; i < send<unsigned long>(all, "count"_sel); ++i)
        keys.push_back(text(send<id>(all, "objectAtIndex:"_sel, i)));
    return keys;
}

inline std::string default_id(const std::string& bundle) { return springboard::default_scene_identifier(bundle); }

inline CGPoint center_of(CGRect rect) {
    return CGPointMake(rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2);
}

}  // namespace springboard_test
