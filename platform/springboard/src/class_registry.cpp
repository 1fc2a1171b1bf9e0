/*
 * Creates the home screen's Objective-C classes for one OS version and records which were made and
 * which were left out. register_classes calls one register function per class; each opens its
 * class with begin_class, adds its ivars and methods, and closes it with end_class. The two
 * helpers share the registry state, which holds the names to leave out and the growing result.
 */
#include "class_registry.h"

#include "dispatch/dispatch_control.h"
#include "springboard_private.h"

namespace springboard_impl {

namespace {

struct RegistryState {
    // Borrowed from the caller of register_classes and set only while that runs; null means no
    // name is left out.
    const std::set<std::string>* absent = nullptr;
    Registration result;
};
RegistryState& registry() {
    static RegistryState state;
    return state;
}

}  // namespace

std::uint64_t now_ns() { return dispatch_control::now(); }

// A slot stays null when its class is left out, so users test it before making an object.
Classes& classes() {
    static Classes all;
    return all;
}

// Boot checks absent class names against this list, so a class can be left out by configuration
// only if its name here matches the one given to begin_class.
const std::vector<std::string>& platform_classes() {
    static const std::vector<std::string> names = {
        "SpringBoard",
        "SBApplicationController",
        "SBApplication",
        "SBApplicationProcessState",
        "SBDisplayItem",
        "SBAppLayout",
        "SBAppSwitcherPageContentView",
        "SBAppSwitcherPageView",
        "SBMainSwitcherViewController",
        "SBIconView",
        "SBSApplicationShortcutItem",
        "FBSSceneSettings",
        "FBSMutableSceneSettings",
        "FBSceneLayer",
        "FBSceneLayerManager",
        "FBScene",
        "FBSceneWorkspace",
        "FBSceneManager",
        "_UISceneLayerHostContainerView",
        "_UIContextLayerHostView",
        "_UIExternalSceneLayerHostView",
        "_UIKeyboardLayerHostView",
    };
    return names;
}

// A null superclass counts as left out, so leaving out a class also leaves out its subclasses. On
// nullptr the register function returns without filling its slot.
Class begin_class(Class superclass, const char* name) {
    RegistryState& state = registry();
    if (!superclass || (state.absent && state.absent->count(name))) {
        state.result.left_out.push_back(name);
        return nullptr;
    }
    Class cls = objc_allocateClassPair(superclass, name, 0);
    if (!cls) platform::fatal("SpringBoard", std::string("the class name ") + name + " is already taken");
    return cls;
}

// Ivars must be added before this call, as the runtime refuses them on a registered class.
void end_class(Class cls) {
    objc_registerClassPair(cls);
    registry().result.registered.push_back(class_getName(cls));
}

Registration register_classes(const VersionTraits& traits, const std::set<std::string>& absent,
                              bool keep_alive_manager) {
    RegistryState& state = registry();
    state.absent = &absent;
    // Order matters where one class inherits from another here: the superclass must be registered
    // first, or the lookup finds nothing and the subclass is left out.
    register_springboard(traits);
    register_application_controller(traits);
    register_application(traits);
    register_process_state(traits);
    register_display_item(traits);
    register_app_layout(traits);
    register_page_content_view(traits);
    register_page_view(traits);
    register_main_switcher_controller(traits);
    register_icon_view(traits);
    register_shortcut_item(traits);
    register_scene_settings(traits);
    register_mutable_scene_settings(traits);
    register_scene_layer(traits);
    register_scene_layer_manager(traits);
    register_scene(traits);
    register_scene_workspace(traits);
    register_scene_manager(traits);
    register_container_view(traits);
    register_host_views(traits);
    if (keep_alive_manager) register_keep_alive_manager();
    // This extends the existing UIApplication without begin_class, so the absent set does not
    // affect it and the result does not list it.
    add_application_launch_category();
    state.absent = nullptr;
    return state.result;
}

}  // namespace springboard_impl
