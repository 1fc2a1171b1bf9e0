// The device's boot, in the platform's order: OS version, screen and idiom, the home
// screen's classes for that version, the device root, the library loader, the
// application object, the running apps' processes and scenes, and the launch message
// queued on the main queue.

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "UIKit/uikit_control.h"
#include "application_objects.h"
#include "class_registry.h"
#include "dispatch/dispatch.h"
#include "dispatch/dispatch_control.h"
#include "model.h"
#include "platform/device_fs.h"
#include "processes.h"
#include "scene_table.h"
#include "springboard/device.h"

namespace springboard {

using namespace springboard_impl;

namespace {

// Infinity passes the comparison with zero, hence the separate finite tests. Zero is refused too:
// the switcher divides by the screen's width to get a card's height.
bool finite_positive(CGSize size) {
    return std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0;
}

bool sound_rect(CGRect rect) {
    return std::isfinite(rect.origin.x) && std::isfinite(rect.origin.y) && finite_positive(rect.size);
}

// stat follows symbolic links, so a link to a directory is accepted.
bool is_directory(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The first thing wrong with the configuration, or nothing.
std::optional<std::string> config_error(const DeviceConfig& config) {
    // The checks stop at the first problem and change nothing in the model, so a refused
    // configuration leaves the device as it was.
    if (config.idiom != 0 && config.idiom != 1) return "the idiom must be 0 (phone) or 1 (pad)";
    if (config.screen_size && !finite_positive(*config.screen_size)) return "the screen size must be finite and positive";
    if (!is_directory(config.root)) return "the device root '" + config.root + "' is not an existing directory";
    const std::vector<std::string>& known = platform_classes();
    // A misspelt class name would otherwise go unnoticed: registration only asks whether each name
    // it is about to make is in the set.
    for (const std::string& name : config.absent_classes)
        if (std::find(known.begin(), known.end(), name) == known.end())
            return "'" + name + "' is not one of the home screen's classes";
    std::set<std::string> seen;
    for (const AppConfig& app : config.apps) {
        // ns::string yields nil for text that is not UTF-8. An empty display name is accepted, an
        // empty identifier is not.
        if (app.bundle_identifier.empty() || !ns::string(app.bundle_identifier) || !ns::string(app.display_name))
            return "an app needs a bundle identifier, and both it and the display name must be UTF-8";
        // Applications are looked up by identifier, so two records with one identifier could not
        // be told apart. insert reports false in second when the identifier was already there.
        if (!seen.insert(app.bundle_identifier).second) return "the bundle identifier " + app.bundle_identifier + " is repeated";
        if (app.scene_frame && !sound_rect(*app.scene_frame))
            return "the scene frame of " + app.bundle_identifier + " must be finite with a positive size";
        if (app.interface_orientation && (*app.interface_orientation < 1 || *app.interface_orientation > 4))
            return "the interface orientation of " + app.bundle_identifier + " must be 1 to 4";
        if (app.shortcut_titles)
            for (const std::string& title : *app.shortcut_titles)
                if (!ns::string(title)) return "a quick-action title of " + app.bundle_identifier + " is not UTF-8";
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> platform_class_names() { return platform_classes(); }

CGSize default_screen_size(long idiom) { return traits_of(idiom).default_screen; }

bool booted() { return model().booted; }

std::optional<BootReport> boot(const DeviceConfig& config, std::string* error) {
    Model& m = model();
    // Only an accepted configuration sets the flag, so boot may be called again after it has
    // returned an error, but not after a success.
    if (m.booted) platform::fatal("SpringBoard", "the device boots once per process");
    if (std::optional<std::string> problem = config_error(config)) {
        if (error) *error = *problem;
        return std::nullopt;
    }
    // Set before any class or library is loaded: a nested call to boot from library code ends in
    // the fatal error above, and booted() already answers true while the rest of boot runs.
    m.booted = true;
    m.config = config;
    m.traits = VersionTraits(config.os_version);
    m.screen_size = config.screen_size ? *config.screen_size : default_screen_size(config.idiom);

    // Version, screen, idiom, classes and root are all in place before the loader runs, because a
    // library's initialiser may read them or look up the classes to replace their methods.
    device::set_os_version(config.os_version);
    uikit_control::set_screen_size(m.screen_size);
    uikit_control::set_user_interface_idiom(config.idiom);
    Registration registration = register_classes(m.traits, config.absent_classes, config.keep_alive_manager);
    device::set_root(config.root);

    BootReport report;
    report.loader = substrate::load_dynamic_libraries(
        config.process, config.safe_mode ? substrate::LoadMode::safe : substrate::LoadMode::normal);
    report.registered_classes = std::move(registration.registered);
    report.absent_classes = std::move(registration.left_out);

    // The home screen's own objects, made after the libraries are in, as the process
    // makes them; one turn, so that what they autorelease is drained.
    dispatch_control::run_as_turn([&m] {
        // With the capacity reserved, appending does not move the records already in the vector.
        m.apps.reserve(m.config.apps.size());
        for (const AppConfig& app_config : m.config.apps) {
            AppRecord app;
            app.config = app_config;
            app.scene_frame = app_config.scene_frame.value_or(booted_scene_frame());
            app.interface_orientation = app_config.interface_orientation.value_or(booted_interface_orientation());
            app.bundle_identifier = ns::string(app_config.bundle_identifier);
            app.display_name = ns::string(app_config.display_name);
            m.apps.push_back(std::move(app));
        }
        // A second pass, because an SBApplication stores only its index and reads its record
        // through the model: the one made with index 2 answers from apps[2]. Removing or
        // reordering records later would make applications answer for the wrong app.
        for (std::size_t i = 0; i < m.apps.size(); ++i) m.apps[i].application = adopt(make_application(i));
        m.application_controller = adopt(make_owned(classes().application_controller));
        // The scene table has to exist before the loop below starts apps that are running at boot,
        // since their scenes belong in it.
        make_scene_table(m.traits);

        // When SpringBoard is among the absent classes its slot is null, and a plain UIApplication
        // stands in as the shared application.
        Class application_class = classes().springboard ? classes().springboard : objc_getClass("UIApplication");
        m.shared_application = adopt(make_owned(application_class));
        for (AppRecord& app : m.apps)
            if (app.config.running_at_boot) start_at_boot(app);
    });

    // The block holds its own reference, so the application object lives until the message is
    // sent. Queuing it leaves the launch message to a later turn of the main queue, after the apps
    // running at boot have been started. The respondsToSelector: test covers the plain
    // UIApplication, which need not implement the method.
    Ref<> application = m.shared_application;
    dispatch_async(dispatch_get_main_queue(), [application] {
        if (objc::send<BOOL>(application.get(), "respondsToSelector:"_sel, "applicationDidFinishLaunching:"_sel))
            objc::send(application.get(), "applicationDidFinishLaunching:"_sel, application.get());
    });
    return report;
}

}  // namespace springboard
