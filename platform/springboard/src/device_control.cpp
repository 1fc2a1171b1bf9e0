// The host's hand on the booted device. Every call runs as one main-queue turn (or
// inside the current one) and changes the home screen through its own messages.

#include "springboard/device_control.h"

#include <cmath>

#include "UIKit/uikit_control.h"
#include "dispatch/dispatch_control.h"
#include "home_screen.h"
#include "model.h"
#include "processes.h"
#include "scene_objects.h"
#include "scene_table.h"

namespace springboard {

using namespace springboard_impl;

namespace {

template <class F>
bool in_turn(F&& work) {
    if (!device_booted()) return false;
    bool result = false;
    dispatch_control::run_as_turn([&result, &work] { result = work(); });
    return result;
}

// Hands the scene a changed copy of its settings, as the system does. The change is
// the scene's own (its app's or the system's), so it holds when the call returns:
// only requests from the home screen's code wait for the scene's schedule.
template <class Change>
bool update_scene(const std::string& scene_identifier, Change&& change) {
    return in_turn([&] {
        id scene = find_scene(scene_identifier);
        if (!scene) return false;
        id settings = objc::send<id>(scene, "mutableSettings"_sel);
        if (!settings) return false;
        change(settings);
        SceneUpdatesAtOnce at_once;
        objc::send(scene, "updateSettings:withTransitionContext:completion:"_sel, settings, nil, Block<void(BOOL)>());
        return true;
    });
}

}  // namespace

bool add_scene(const std::string& bundle_identifier, const std::string& scene_identifier) {
    return in_turn([&] { return create_scene(bundle_identifier, scene_identifier, false) != nil; });
}

bool set_scene_layers(const std::string& scene_identifier, const std::vector<LayerKind>& kinds) {
    return in_turn([&] {
        id scene = find_scene(scene_identifier);
        if (!scene) return false;
        springboard_impl::set_scene_layers(scene, kinds);
        return true;
    });
}

bool set_scene_frame(const std::string& scene_identifier, CGRect frame) {
    if (!std::isfinite(frame.origin.x) || !std::isfinite(frame.origin.y) || !std::isfinite(frame.size.width) ||
        !std::isfinite(frame.size.height) || frame.size.width <= 0 || frame.size.height <= 0)
        return false;
    return update_scene(scene_identifier, [frame](id settings) { objc::send(settings, "setFrame:"_sel, frame); });
}

bool set_scene_orientation(const std::string& scene_identifier, long orientation) {
    if (orientation < 1 || orientation > 4) return false;
    return update_scene(scene_identifier, [orientation](id settings) {
        objc::send(settings, "setInterfaceOrientation:"_sel, orientation);
    });
}

bool launch_app(const std::string& bundle_identifier, bool suspended) {
    return in_turn([&] {
        Ref<> bundle = ns::string(bundle_identifier);
        id application = model().shared_application.get();
        return objc::send<BOOL>(application, "launchApplicationWithIdentifier:suspended:"_sel, bundle.get(),
                                static_cast<BOOL>(suspended));
    });
}

bool terminate_app(const std::string& bundle_identifier) {
    return in_turn([&] {
        AppRecord* app = find_app(bundle_identifier);
        return app && terminate(*app);
    });
}

void turn_device(long orientation) {
    if (!device_booted() || orientation < 0 || orientation > 6) return;
    dispatch_control::run_as_turn([orientation] {
        uikit_control::set_device_orientation(orientation);
        // Device landscape left (3) is interface landscape right (3), and 4 is 4:
        // the values coincide for the orientations the status bar follows.
        const bool follows = orientation == 1 || orientation == 3 || orientation == 4 ||
                             (orientation == 2 && traits_of(model().config.idiom).status_bar_follows_upside_down);
        if (follows) uikit_control::set_status_bar_orientation(orientation);
    });
}

void set_status_bar_orientation(long orientation) {
    if (!device_booted() || orientation < 1 || orientation > 4) return;
    dispatch_control::run_as_turn([orientation] { uikit_control::set_status_bar_orientation(orientation); });
}

bool open_switcher() {
    return in_turn([] {
        close_quick_action_menu_now();
        return open_app_switcher();
    });
}

void close_switcher() {
    in_turn([] {
        close_app_switcher();
        return true;
    });
}

void close_quick_action_menu() {
    in_turn([] {
        close_quick_action_menu_now();
        return true;
    });
}

}  // namespace springboard
