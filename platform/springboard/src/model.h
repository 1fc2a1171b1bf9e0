#pragma once

// The device's own bookkeeping behind the home screen's objects: the configuration,
// the installed apps and their processes, the scenes in creation order (the scene
// table mirrors it), the process-wide objects and the logs the host reads. One per
// process, made by the boot. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CoreGraphics/CoreGraphics.h"
#include "bounded_log.h"
#include "objc/ref.h"
#include "springboard/device.h"
#include "springboard/models.h"
#include "springboard/device_readout.h"
#include "version_table.h"

namespace springboard_impl {

struct AppRecord {
    springboard::AppConfig config;
    // Resolved: the configured values or the device's defaults (below).
    CGRect scene_frame{};
    long interface_orientation = 1;
    Ref<> bundle_identifier;  // NSString
    Ref<> display_name;       // NSString
    Ref<> application;        // SBApplication; nil when that class is absent
    Ref<> process_state;      // SBApplicationProcessState while the process runs
    bool running = false;
    bool has_run = false;
    std::uint64_t last_launch = 0;  // the launch counter's value at its last launch
    // Bumped when the process ends, so that a scene still due from an earlier launch
    // is not made.
    std::uint64_t generation = 0;
};

struct Logs {
    BoundedLog<springboard::LaunchRecord> launches;
    BoundedLog<springboard::ForegroundTransition> transitions;
    BoundedLog<springboard::KeepAliveCall> keep_alive;
    BoundedLog<springboard::DismissCall> dismissals;
    BoundedLog<springboard::InvalidateRecord> invalidations;
    BoundedLog<springboard::ShortcutActivation> shortcuts;
};

struct Model {
    bool booted = false;
    springboard::DeviceConfig config;
    VersionTraits traits;
    CGSize screen_size{};
    std::vector<AppRecord> apps;
    // Scenes in the table, in creation order; the scene table (an
    // NSMutableDictionary from identifier to scene) lists the same keys in the same
    // order and is what the scene manager exposes.
    std::vector<Ref<>> scenes;
    Ref<> scene_table;
    Ref<> shared_application;
    Ref<> application_controller;
    Ref<> scene_manager;
    Ref<> switcher_controller;
    Ref<> home_screen_layout;
    std::uint64_t launch_counter = 0;
    Logs logs;
};

Model& model();

// What a scene of the booted device gets when its app configures nothing
// (springboard/models.h).
CGRect booted_scene_frame();
long booted_interface_orientation();

// The installed app, or nullptr.
AppRecord* find_app(std::string_view bundle_identifier);
AppRecord* find_app(id bundle_identifier);
// The scene in the table under exactly this identifier, or nil.
id find_scene(std::string_view identifier);

// Guards every host entry point: false before the boot.
inline bool device_booted() { return model().booted; }

}  // namespace springboard_impl
